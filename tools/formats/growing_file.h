// A text file written line by line as a run goes (play's trace and
// recording), every write checked. What was written stays whole lines: a
// write that fails is cut back to the last line end.
#pragma once

#ifndef _WIN32

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "tools/formats/temporary_file.h"

namespace qvn::tool {

class GrowingFile {
 public:
  enum class Placing {
    // Written where it stands, from empty: each line is there as soon as it is written.
    InPlace,
    // Written to a temporary file beside it, which replaces it at Finish();
    // until then an old file there is kept. With `reserve`, room on the disk
    // is taken ahead of the lines, so that a disk filled by something else
    // still takes every line to the end.
    WhenFinished,
  };

  // Throws FileError when `file` cannot be written. A FIFO or a terminal-like
  // device is written in place either way.
  GrowingFile(const std::filesystem::path& file, Placing placing, size_t reserve = 0);
  ~GrowingFile();
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  // Appends `lines`, which end in a line feed: 0, or the errno of the
  // failure, after which nothing more is written and the same is returned.
  int Append(std::string_view lines);
  // ENOSPC once the room taken ahead could not grow: the disk is full, and
  // the run should end while what is taken still holds what it has to write.
  int RoomError() const { return roomError_; }
  // WhenFinished: the file takes its place, whole lines as written. 0 or an errno.
  int Finish();

 private:
  void Reserve(size_t bytes);

  std::filesystem::path target_;  // WhenFinished: where the file goes
  std::unique_ptr<TemporaryFile> temp_;
  int fd_ = -1;  // temp_'s, or the file's own
  bool regular_ = false;
  size_t written_ = 0;
  size_t reserved_ = 0, reserveStep_ = 0;
  int error_ = 0;
  int roomError_ = 0;
};

}  // namespace qvn::tool

#endif

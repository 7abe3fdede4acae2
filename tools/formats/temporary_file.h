// Files that take their name only once they are whole. Where the system
// allows (Linux's O_TMPFILE), the file has no name at all until then, so a
// process killed meanwhile leaves nothing behind. Elsewhere, and for the
// moment between naming the file and renaming it over its target, it is
// named .qvntool-PID-XXXXXX after the process that made it, and every tool
// that makes a temporary file in a directory first removes the ones there
// whose process is gone. POSIX systems only.
#pragma once

#ifndef _WIN32

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace qvn::tool {

inline constexpr const char* TemporaryPrefix = ".qvntool-";

class TemporaryFile {
 public:
  // A new, empty file in `dir` with permissions `mode`; error() says why
  // there is none.
  TemporaryFile(const std::filesystem::path& dir, mode_t mode);
  ~TemporaryFile();  // removes the file unless it was moved into place
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int error() const { return error_; }
  int fd() const { return fd_; }

  // Puts the file on the disk and gives it the name `target` (in the same
  // directory), in one step replacing whatever was there. 0 or an errno.
  int MoveOver(const std::filesystem::path& target);

 private:
  int Name();  // a name of its own beside the target

  std::filesystem::path dir_;
  std::filesystem::path named_;  // empty while the file has no name
  int fd_ = -1;
  int error_ = 0;
  bool moved_ = false;
};

// A second name for `file`, a temporary one beside it, so that it can be put
// back after something is moved over it; empty on failure (errno set).
std::filesystem::path LinkAside(const std::filesystem::path& file);

// Removes the temporary files in `dir` whose process is gone.
void RemoveOrphanedTemporaryFiles(const std::filesystem::path& dir);

}  // namespace qvn::tool

#endif

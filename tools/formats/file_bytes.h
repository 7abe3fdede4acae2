// Whole-file reads and writes for the content tools. Failures throw
// FileError as "FILE: what is wrong", ready to print after "qvntool: ".
//
// Reads take regular files only, and find that out before reading, so that a
// FIFO cannot hang a tool and a device cannot feed it forever. Writes never
// leave half a file: a regular file is written to a temporary file beside it
// (tools/formats/temporary_file.h), flushed to the disk and renamed over it;
// a FIFO or a terminal-like device (/dev/stdout, /dev/null) is written in
// place, as there is nothing to replace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvn::tool {

// A file that cannot be read or written, as "FILE: DOING: WHY" (or "FILE:
// WHY" with no `doing`), the file's name shown safely.
struct FileError : std::runtime_error {
  FileError(const std::filesystem::path& file, const std::string& doing, const std::string& why);
  std::string why;     // the system's reason ("permission denied"), or what the file is instead ("is a directory")
  std::string reason;  // all after the name: "DOING: WHY" or "WHY"
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
std::string ReadFileText(const std::filesystem::path& file);

// The first bytes of a file, up to `limit`, and its whole size: what the
// data set check needs without reading pictures of any size whole.
struct FileHead {
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
};
FileHead ReadFileHead(const std::filesystem::path& file, size_t limit);

void WriteFileBytes(const std::filesystem::path& file, const void* data, size_t size);
inline void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  WriteFileBytes(file, bytes.data(), bytes.size());
}
inline void WriteFileText(const std::filesystem::path& file, const std::string& text) {
  WriteFileBytes(file, text.data(), text.size());
}

// A file to write into a directory: its name there and its bytes.
struct DataFile {
  std::string name;
  std::vector<uint8_t> bytes;
};
// Writes `files` into `dir`, creating it; files that already hold the right
// bytes are left alone. A file that differs is replaced only with `force`;
// without it nothing is written and the differing files are returned.
std::vector<std::filesystem::path> WriteFilesInto(const std::filesystem::path& dir, const std::vector<DataFile>& files,
                                                  bool force);

// Writes every file whole, or none of them: each is written beside its
// target first, and they are moved into place only once all are whole. A
// failure on the way leaves every target as it was and no new file.
struct FileToWrite {
  std::filesystem::path file;
  const std::vector<uint8_t>* bytes;
};
void WriteFileSet(const std::vector<FileToWrite>& files);

#ifndef _WIN32
// Where a write that replaces `file` goes, and with what permissions: the
// file a symbolic link names (the link stays), with the old file's mode or
// else the one a new file gets. An empty `target` for a FIFO or a character
// device, which is written in place. Throws FileError for what cannot be
// written at all.
struct WriteTarget {
  std::filesystem::path target;
  unsigned mode = 0;
  bool fifo = false;
};
WriteTarget TargetOf(const std::filesystem::path& file);
#endif

// Throws when `output` names an existing file that is one of `inputs`, by
// device and inode, so symbolic and hard links count as the same file.
void RefuseSameFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs);

// "a directory", "a FIFO", ... for a file that is not regular; empty for a regular one.
std::string FileKindOf(const std::filesystem::path& file);

}  // namespace qvn::tool

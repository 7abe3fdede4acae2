/*
 * Reads and writes whole files through C++ streams, turning a failure into an exception that
 * carries errno's reason where there is one.
 */
#include "tools/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qvn::tool {

namespace {

std::runtime_error FileError(const std::filesystem::path& file, const char* what) {
  // Saved first, since building the strings below may change errno.
  int saved = errno;
  std::string reason = saved ? std::strerror(saved) : "I/O error";
  return std::runtime_error(file.string() + ": " + what + ": " + reason);
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  // Cleared so that a value left by an earlier call is not reported as the reason.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError(file, "cannot open");
  std::error_code ec;
  // On Linux a directory can open as a stream, so opening alone does not rule one out.
  if (std::filesystem::is_directory(file, ec)) {
    errno = EISDIR;
    throw FileError(file, "cannot read");
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw FileError(file, "cannot read");
  return bytes;
}

std::string ReadFileText(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

void WriteFileBytes(const std::filesystem::path& file, const void* data, size_t size) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw FileError(file, "cannot write");
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so a full disk may show only here; the check must follow.
  out.close();
  if (!out) throw FileError(file, "cannot write");
}

}  // namespace qvn::tool

// What the fuzz targets share: a failed property stops the run loudly, a
// scratch directory lives as long as the process, and standard error can be
// silenced around calls that print warnings for every odd input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qvn::fuzz {

// Where failure messages go (the driver keeps it pointing at the real
// standard error while a target silences descriptor 2).
void SetReportFd(int fd);

// Prints "property failed: WHAT" and aborts, so that the engine keeps the input.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Targets call this for every input the code under test accepted; the driver
// reports how many were, so that a target whose inputs all fail early shows.
void CountAccepted();
long long AcceptedCount();

// A directory made on first use and removed when the process exits.
const std::filesystem::path& ScratchDir();

// Writes `size` bytes to `file`, replacing it.
void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size);
std::string ReadFileText(const std::filesystem::path& file);

// Standard error goes to /dev/null while one of these lives.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace qvn::fuzz

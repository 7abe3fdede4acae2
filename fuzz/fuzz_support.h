// What the fuzz targets share: a failed property stops the run loudly, a
// scratch directory lives as long as the process, and standard error can be
// silenced around calls that print warnings for every odd input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Whether the address sanitizer is built in (g++ and clang say so differently).
#if defined(__SANITIZE_ADDRESS__)
#define QVN_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVN_FUZZ_ASAN 1
#endif
#endif

namespace qvn::fuzz {

// A copy of standard error made by LLVMFuzzerInitialize, where failed
// properties, sanitizer reports and the replay driver's own messages go, so
// that they stay visible while a QuietStderr silences descriptor 2.
int ReportFd();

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

// Every engine calls this once before the first input: libFuzzer does, and so
// does the replay driver.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

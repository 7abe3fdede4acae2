/*
 * Keeps failure reports apart from descriptor 2, so that they show even while the code under test
 * is silenced. LLVMFuzzerInitialize duplicates standard error into reportFd; QuietStderr then
 * redirects descriptor 2 alone, and Fail writes to the duplicate. The accepted counter and the
 * scratch directory last for the whole process, shared by its inputs.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef QVN_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace qvn::fuzz {

namespace {

int reportFd = 2;
long long accepted = 0;

struct Scratch {
  std::filesystem::path path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvn-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

int ReportFd() { return reportFd; }

void CountAccepted() { ++accepted; }
long long AcceptedCount() { return accepted; }

void Fail(const std::string& what) {
  std::string line = "property failed: " + what + "\n";
  // Written straight to the descriptor, since abort need not flush stdio. It also skips static
  // destructors, so the scratch directory stays behind after a failure.
  ssize_t ignored = write(reportFd, line.data(), line.size());
  (void)ignored;
  std::abort();
}

const std::filesystem::path& ScratchDir() {
  static Scratch scratch;
  return scratch.path;
}

void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes, so a late write error shows in the stream state tested next.
  out.close();
  if (!out) Fail("cannot write " + file.string());
}

std::string ReadFileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = dup(2);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 2);
    close(null);
  }
}

QuietStderr::~QuietStderr() {
  // Flushed before descriptor 2 is restored, or text still buffered would reach the real standard
  // error.
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, 2);
    close(saved_);
  }
}

}  // namespace qvn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::fflush(stderr);
  const int fd = dup(2);
  if (fd < 0) return 0;
  qvn::fuzz::reportFd = fd;
#ifdef QVN_FUZZ_ASAN
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
#endif
  return 0;
}

/*
 * Keeps the errno of the first failed write to standard output for the closing check to report.
 * Under glibc, stdout becomes a stream that writes through WriteOut, which records it; elsewhere
 * the check has only the errno its own flush leaves.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/run_error.h"

namespace qvn {

namespace {

int failure = 0;  // the errno of the first write that failed

#ifdef __GLIBC__
ssize_t WriteOut(void*, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDOUT_FILENO, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!failure) failure = errno;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}
#endif

}  // namespace

void WatchStandardOutput() {
#ifdef __GLIBC__
  cookie_io_functions_t io{};
  io.write = &WriteOut;
  if (std::FILE* out = fopencookie(nullptr, "w", io)) {
    std::setvbuf(out, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = out;
  }
#endif
}

std::string StandardOutputFailure() {
  // Clears any older errno, which would otherwise pass for the flush's.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = failure ? failure : errno;
  // A flush with nothing left to write can succeed after an earlier loss, so the stream's error
  // flag counts too.
  if (flushed && !std::ferror(stdout)) return "";
  return error ? ErrnoText(error) : "write error";
}

void ForgetStandardOutputFailure() {
  std::clearerr(stdout);
  failure = 0;
}

}  // namespace qvn

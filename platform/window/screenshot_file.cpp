#include "platform/window/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/screenshot.h"
#include "text/escaped.h"

namespace qvn {

namespace {

// Tries for the names of one frame before giving up; a directory holding
// this many pictures of one frame number is not being used for anything else.
constexpr int MaxAttempts = 1000;

// The whole of `bytes` into `fd`; false with errno set otherwise.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SavedScreenshot WriteScreenshot(const std::filesystem::path& dir, uint32_t frame,
                                const std::vector<uint8_t>& png) {
  std::error_code ec;
  std::filesystem::path where = std::filesystem::absolute(dir, ec);
  if (ec) where = dir;
  where = where.lexically_normal();
  for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
    const std::filesystem::path file = where / ScreenshotName(frame, attempt);
    // O_EXCL: a name that exists, or appears meanwhile, is someone else's file.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {{}, Escaped(where.string()) + ": " + std::strerror(errno)};
    const bool written = WriteAll(fd, png);
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    if (written && closed) return {file, {}};
    const int reason = written ? errno : writeErrno;
    unlink(file.c_str());  // a part of a picture is no picture
    return {{}, Escaped(file.string()) + ": " + std::strerror(reason)};
  }
  return {{}, Escaped(where.string()) + ": " + std::to_string(MaxAttempts) + " pictures of frame " +
                  std::to_string(frame) + " are there already"};
}

}  // namespace qvn

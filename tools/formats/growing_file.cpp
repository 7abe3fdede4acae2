#include "tools/formats/growing_file.h"

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/run_error.h"
#include "tools/formats/file_bytes.h"

namespace qvn::tool {

GrowingFile::GrowingFile(const std::filesystem::path& file, Placing placing, size_t reserve) {
  const WriteTarget target = TargetOf(file);
  if (placing == Placing::InPlace || target.target.empty()) {
    // O_NONBLOCK: a FIFO nobody reads is an error, not a hang.
    fd_ = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
      if (errno == ENXIO && target.fifo) throw FileError(file, "cannot write", "no process reads the FIFO");
      throw FileError(file, "cannot write", ErrnoText(errno));
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    regular_ = !target.target.empty();
    return;
  }
  target_ = target.target;
  temp_ = std::make_unique<TemporaryFile>(target_.parent_path(), static_cast<mode_t>(target.mode));
  if (temp_->error()) throw FileError(file, "cannot write", ErrnoText(temp_->error()));
  fd_ = temp_->fd();
  if (fchmod(fd_, static_cast<mode_t>(target.mode)) != 0) throw FileError(file, "cannot write", ErrnoText(errno));
  regular_ = true;
  if (reserve > 0) {
    reserveStep_ = reserve;
    Reserve(reserve);
    if (roomError_) throw FileError(file, "cannot write", ErrnoText(roomError_));
  }
}

GrowingFile::~GrowingFile() {
  if (!temp_ && fd_ >= 0) close(fd_);
}

void GrowingFile::Reserve(size_t bytes) {
#ifdef __linux__
  if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0) {
    reserved_ = bytes;
    return;
  }
  // A file system that cannot take room ahead: the lines take their chances.
  if (errno == EOPNOTSUPP || errno == ENOSYS) reserveStep_ = 0;
  else roomError_ = errno;
#else
  (void)bytes;
  reserveStep_ = 0;
#endif
}

int GrowingFile::Append(std::string_view lines) {
  if (error_) return error_;
  // The room ahead grows while there is still half a step of it left.
  if (reserveStep_ && !roomError_ && written_ + lines.size() + reserveStep_ / 2 > reserved_)
    Reserve(std::max(reserved_ + reserveStep_, written_ + lines.size() + reserveStep_));
  size_t done = 0;
  while (done < lines.size()) {
    const ssize_t n = write(fd_, lines.data() + done, lines.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      // Back to the last whole line; a device has nothing to cut.
      if (regular_) (void)!ftruncate(fd_, static_cast<off_t>(written_));
      return error_;
    }
    done += static_cast<size_t>(n);
  }
  written_ += lines.size();
  return 0;
}

int GrowingFile::Finish() {
  if (!temp_) {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && close(fd) != 0 ? errno : 0;
  }
#ifdef __linux__
  // The room taken ahead and not used goes back.
  if (reserved_ > written_)
    fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written_),
              static_cast<off_t>(reserved_ - written_));
#endif
  return temp_->MoveOver(target_);
}

}  // namespace qvn::tool

#endif

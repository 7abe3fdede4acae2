#include "tools/formats/temporary_file.h"

#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string_view>

namespace qvn::tool {

namespace {

// .qvntool-PID-XXXXXX in `dir`, not yet taken as far as anyone knows.
std::filesystem::path FreshName(const std::filesystem::path& dir) {
  static std::atomic<uint64_t> made{0};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937_64 random(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<uint64_t>(getpid()) << 32) ^ made++);
  std::string name = TemporaryPrefix + std::to_string(getpid()) + "-";
  for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
  return dir / name;
}

// Whether `leaf` is the name of a temporary file whose process is gone.
bool Orphaned(std::string_view leaf) {
  const std::string_view prefix = TemporaryPrefix;
  if (!leaf.starts_with(prefix)) return false;
  leaf.remove_prefix(prefix.size());
  const size_t dash = leaf.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return false;
  pid_t pid = 0;
  for (char c : leaf.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Links what `from` names (a path, or /proc/self/fd/N for an unnamed file)
// under a fresh name in `dir`; the name, or empty with errno set.
std::filesystem::path LinkFresh(const std::string& from, const std::filesystem::path& dir) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path name = FreshName(dir);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

void RemoveOrphanedTemporaryFiles(const std::filesystem::path& dir) {
  DIR* entries = opendir(dir.c_str());
  if (!entries) return;
  while (const dirent* entry = readdir(entries))
    if (Orphaned(entry->d_name)) unlinkat(dirfd(entries), entry->d_name, 0);
  closedir(entries);
}

std::filesystem::path LinkAside(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  return LinkFresh(file.string(), dir.empty() ? "." : dir);
}

TemporaryFile::TemporaryFile(const std::filesystem::path& dir, mode_t mode) : dir_(dir.empty() ? "." : dir) {
  RemoveOrphanedTemporaryFiles(dir_);
#ifdef O_TMPFILE
  // An unnamed file gets its name through /proc.
  if (access("/proc/self/fd", X_OK) == 0) {
    fd_ = open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) return;
    // Not on this file system (older kernels say EISDIR): a named one then.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error_ = errno;
      return;
    }
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    named_ = FreshName(dir_);
    fd_ = open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  error_ = errno;
  named_.clear();
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) close(fd_);
  if (!moved_ && !named_.empty()) unlink(named_.c_str());
}

int TemporaryFile::Name() {
  if (!named_.empty()) return 0;
  named_ = LinkFresh("/proc/self/fd/" + std::to_string(fd_), dir_);
  return named_.empty() ? errno : 0;
}

int TemporaryFile::MoveOver(const std::filesystem::path& target) {
  if (fd_ < 0) return error_ ? error_ : EBADF;
  // On the disk before it takes the name, or a crash could leave the name on no data.
  if (fsync(fd_) != 0) return errno;
  if (int error = Name()) return error;
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return errno;
  if (rename(named_.c_str(), target.c_str()) != 0) return errno;
  moved_ = true;
  // The rename itself lasts once the directory is on the disk; a file system
  // that cannot sync directories has nothing more to offer.
  const int dirFd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return 0;
}

}  // namespace qvn::tool

#endif

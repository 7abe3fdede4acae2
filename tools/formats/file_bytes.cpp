#include "tools/formats/file_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "platform/run_error.h"
#include "text/escaped.h"
#include "tools/formats/temporary_file.h"

namespace qvn::tool {

FileError::FileError(const std::filesystem::path& file, const std::string& doing, const std::string& why)
    : std::runtime_error(EscapedPath(file.string()) + ": " + (doing.empty() ? why : doing + ": " + why)),
      why(why),
      reason(doing.empty() ? why : doing + ": " + why) {}

#ifndef _WIN32

namespace {

FileError ErrnoError(const std::filesystem::path& file, const char* doing, int error) {
  return FileError(file, doing, ErrnoText(error));
}

std::string KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

FileError NotRegular(const std::filesystem::path& file, mode_t mode) {
  if (S_ISDIR(mode)) return FileError(file, "", "is a directory");
  return FileError(file, "", "is " + KindOfMode(mode) + ", not a regular file");
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close can be reported; returns its errno or 0.
  int Close() {
    int result = close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// A regular file open for reading. The kind is looked at before opening, so
// that no device is ever opened, and again on the open descriptor, where
// O_NONBLOCK keeps a FIFO put there meanwhile from blocking the open.
int OpenRegular(const std::filesystem::path& file, struct stat& st) {
  if (stat(file.c_str(), &st) != 0) throw ErrnoError(file, "cannot open", errno);
  if (!S_ISREG(st.st_mode)) throw NotRegular(file, st.st_mode);
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw ErrnoError(file, "cannot open", errno);
  const int error = fstat(fd, &st) != 0 ? errno : 0;
  if (error || !S_ISREG(st.st_mode)) {
    close(fd);
    if (error) throw ErrnoError(file, "cannot open", error);
    throw NotRegular(file, st.st_mode);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads up to `limit` bytes; fewer only at the end of the file.
std::vector<uint8_t> ReadUpTo(int fd, const std::filesystem::path& file, size_t limit, size_t sizeHint) {
  std::vector<uint8_t> bytes;
  bytes.reserve(std::min(limit, sizeHint));
  uint8_t chunk[65536];
  while (bytes.size() < limit) {
    size_t want = std::min(sizeof chunk, limit - bytes.size());
    ssize_t got = read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ErrnoError(file, "cannot read", errno);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

int WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, p, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += put;
    size -= static_cast<size_t>(put);
  }
  return 0;
}

// A FIFO or a character device has no contents to lose and cannot be renamed
// over: it is written as it stands.
void WriteInPlace(const std::filesystem::path& file, const void* data, size_t size, bool fifo) {
  int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (fifo && errno == ENXIO) throw FileError(file, "cannot write", "no process reads the FIFO");
    throw ErrnoError(file, "cannot write", errno);
  }
  Descriptor out(fd);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (int error = WriteAll(fd, data, size)) throw ErrnoError(file, "cannot write", error);
  if (int error = out.Close()) throw ErrnoError(file, "cannot write", error);
}

// Signals that end the process are held back from the creation of the
// temporary file to the rename, so that an interrupted tool leaves either the
// old file or the new one, and no temporary file behind.
class HoldTerminatingSignals {
 public:
  HoldTerminatingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~HoldTerminatingSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

}  // namespace

WriteTarget TargetOf(const std::filesystem::path& file) {
  struct stat st;
  WriteTarget t;
  if (stat(file.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      t.fifo = S_ISFIFO(st.st_mode);
      return t;
    }
    if (!S_ISREG(st.st_mode)) throw NotRegular(file, st.st_mode);
    // The rename would replace a file the user may not write; refuse as a plain write would.
    if (access(file.c_str(), W_OK) != 0) throw ErrnoError(file, "cannot write", errno);
    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved)) throw ErrnoError(file, "cannot write", errno);
    t.target = resolved;
    t.mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    struct stat link;
    if (lstat(file.c_str(), &link) == 0) throw FileError(file, "", "is a symbolic link to a missing file");
    mode_t mask = umask(0);
    umask(mask);
    t.target = file;
    t.mode = 0666 & ~mask;
  } else {
    throw ErrnoError(file, "cannot write", errno);
  }
  return t;
}

namespace {

// `bytes` in a new temporary file beside `t.target`, not yet in its place.
std::unique_ptr<TemporaryFile> WrittenBeside(const std::filesystem::path& shown, const WriteTarget& t,
                                             const void* data, size_t size) {
  auto temp = std::make_unique<TemporaryFile>(t.target.parent_path(), static_cast<mode_t>(t.mode));
  if (temp->error()) throw ErrnoError(shown, "cannot write", temp->error());
  if (fchmod(temp->fd(), static_cast<mode_t>(t.mode)) != 0) throw ErrnoError(shown, "cannot write", errno);
  if (int error = WriteAll(temp->fd(), data, size)) throw ErrnoError(shown, "cannot write", error);
  return temp;
}

}  // namespace

std::string FileKindOf(const std::filesystem::path& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return "";
  return KindOfMode(st.st_mode);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  struct stat st;
  Descriptor in(OpenRegular(file, st));
  return ReadUpTo(in.get(), file, SIZE_MAX, static_cast<size_t>(st.st_size));
}


FileHead ReadFileHead(const std::filesystem::path& file, size_t limit) {
  struct stat st;
  Descriptor in(OpenRegular(file, st));
  FileHead head;
  head.size = static_cast<uint64_t>(st.st_size);
  head.bytes = ReadUpTo(in.get(), file, limit, static_cast<size_t>(st.st_size));
  return head;
}

void WriteFileBytes(const std::filesystem::path& file, const void* data, size_t size) {
  const WriteTarget t = TargetOf(file);
  if (t.target.empty()) return WriteInPlace(file, data, size, t.fifo);
  HoldTerminatingSignals hold;
  std::unique_ptr<TemporaryFile> temp = WrittenBeside(file, t, data, size);
  if (int error = temp->MoveOver(t.target)) throw ErrnoError(file, "cannot write", error);
}

void WriteFileSet(const std::vector<FileToWrite>& files) {
  HoldTerminatingSignals hold;
  std::vector<WriteTarget> targets;
  std::vector<std::unique_ptr<TemporaryFile>> temps;
  for (const FileToWrite& f : files) {
    targets.push_back(TargetOf(f.file));
    if (targets.back().target.empty()) throw FileError(f.file, "", "is not a regular file");
    temps.push_back(WrittenBeside(f.file, targets.back(), f.bytes->data(), f.bytes->size()));
  }
  // Every file is whole: now each takes its place, the one it replaces kept
  // aside under a second name until all have.
  std::vector<std::filesystem::path> aside(files.size());
  std::vector<bool> placed(files.size(), false);
  auto undo = [&] {
    for (size_t i = 0; i < files.size(); ++i) {
      if (placed[i] && !aside[i].empty()) rename(aside[i].c_str(), targets[i].target.c_str());
      else if (placed[i]) unlink(targets[i].target.c_str());
      else if (!aside[i].empty()) unlink(aside[i].c_str());
    }
  };
  for (size_t i = 0; i < files.size(); ++i) {
    struct stat st;
    if (lstat(targets[i].target.c_str(), &st) == 0) {
      aside[i] = LinkAside(targets[i].target);
      if (aside[i].empty()) {
        const int error = errno;
        undo();
        throw ErrnoError(files[i].file, "cannot write", error);
      }
    }
    if (int error = temps[i]->MoveOver(targets[i].target)) {
      undo();
      throw ErrnoError(files[i].file, "cannot write", error);
    }
    placed[i] = true;
  }
  for (const std::filesystem::path& old : aside)
    if (!old.empty()) unlink(old.c_str());
}

void RefuseSameFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
  struct stat out;
  if (stat(output.c_str(), &out) != 0) return;
  for (const std::filesystem::path& input : inputs) {
    struct stat in;
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      throw FileError(output, "", "is the same file as the input " + EscapedPath(input.string()) +
                                      "; writing it would destroy the input");
  }
}

#else  // Windows: no FIFOs to hang on, and the same promises through the Win32 calls.

namespace {

std::string KindOf(const std::filesystem::file_status& status) {
  switch (status.type()) {
    case std::filesystem::file_type::regular: return "";
    case std::filesystem::file_type::directory: return "a directory";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    default: return "a special file";
  }
}

// The size of a regular file, refused otherwise.
uint64_t RegularSize(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec) throw FileError(file, "cannot open", ec.message());
  if (status.type() == std::filesystem::file_type::directory) throw FileError(file, "", "is a directory");
  if (!std::filesystem::is_regular_file(status))
    throw FileError(file, "", "is " + KindOf(status) + ", not a regular file");
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) throw FileError(file, "cannot open", ec.message());
  return size;
}

std::vector<uint8_t> ReadUpTo(const std::filesystem::path& file, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError(file, "", "cannot open");
  std::vector<uint8_t> bytes;
  char chunk[65536];
  while (bytes.size() < limit && in) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, limit - bytes.size())));
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) throw FileError(file, "", "cannot read");
  return bytes;
}

}  // namespace

std::string FileKindOf(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  return ec ? "" : KindOf(status);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  RegularSize(file);
  return ReadUpTo(file, SIZE_MAX);
}

FileHead ReadFileHead(const std::filesystem::path& file, size_t limit) {
  FileHead head;
  head.size = RegularSize(file);
  head.bytes = ReadUpTo(file, limit);
  return head;
}

void WriteFileBytes(const std::filesystem::path& file, const void* data, size_t size) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (!ec && status.type() != std::filesystem::file_type::not_found &&
      !std::filesystem::is_regular_file(status)) {
    if (status.type() == std::filesystem::file_type::directory) throw FileError(file, "", "is a directory");
    throw FileError(file, "", "is " + KindOf(status) + ", not a regular file");
  }
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::random_device random;
  const std::filesystem::path temp = dir / (".qvntool-" + std::to_string(random()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      throw FileError(file, "", "cannot write");
    }
  }
  // Replaces the old file in one step, through to the disk.
  if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    std::filesystem::remove(temp, ec);
    throw FileError(file, "", "cannot write");
  }
}

// Without the POSIX calls, one file after the other: a failure part way
// leaves the earlier ones in place. The tools are not built for Windows.
void WriteFileSet(const std::vector<FileToWrite>& files) {
  for (const FileToWrite& f : files) WriteFileBytes(f.file, *f.bytes);
}

void RefuseSameFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
  std::error_code ec;
  for (const std::filesystem::path& input : inputs)
    if (std::filesystem::equivalent(output, input, ec) && !ec)
      throw FileError(output, "", "is the same file as the input " + EscapedPath(input.string()) +
                                      "; writing it would destroy the input");
}

#endif

std::string ReadFileText(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes = ReadFileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::filesystem::path> WriteFilesInto(const std::filesystem::path& dir, const std::vector<DataFile>& files,
                                                  bool force) {
  std::error_code ec;
  const bool made = std::filesystem::create_directories(dir, ec);
  std::error_code kind;
  if (std::filesystem::exists(dir, kind) && !std::filesystem::is_directory(dir, kind))
    throw std::runtime_error(EscapedPath(dir.string()) + ": is not a directory");
  if (ec) throw std::runtime_error(EscapedPath(dir.string()) + ": cannot make the directory: " + ErrorCodeText(ec));
  // Everything is compared before anything is written, so that a refusal writes nothing.
  std::vector<FileToWrite> toWrite;
  std::vector<std::filesystem::path> differing;
  try {
    for (const DataFile& file : files) {
      const std::filesystem::path path = dir / file.name;
      if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        toWrite.push_back({path, &file.bytes});
      } else if (ReadFileBytes(path) != file.bytes) {
        differing.push_back(path);
        toWrite.push_back({path, &file.bytes});
      }
    }
    if (!differing.empty() && !force) return differing;
    // The whole set or nothing: half a data set plays as a broken one.
    WriteFileSet(toWrite);
  } catch (...) {
    // A directory made for the set goes with it (only while it is empty).
    if (made) std::filesystem::remove(dir, ec);
    throw;
  }
  return {};
}

}  // namespace qvn::tool

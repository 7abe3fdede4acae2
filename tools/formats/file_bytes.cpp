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
#include <random>
#include <stdexcept>

namespace qvn::tool {

namespace {

std::runtime_error FileError(const std::filesystem::path& file, const std::string& what) {
  return std::runtime_error(file.string() + ": " + what);
}

}  // namespace

std::string ErrnoText(int error) {
  std::string text = std::strerror(error);
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      !std::isupper(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

#ifndef _WIN32

namespace {

std::runtime_error ErrnoError(const std::filesystem::path& file, const char* doing, int error) {
  return FileError(file, std::string(doing) + ": " + ErrnoText(error));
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

std::runtime_error NotRegular(const std::filesystem::path& file, mode_t mode) {
  if (S_ISDIR(mode)) return FileError(file, "is a directory");
  return FileError(file, "is " + KindOfMode(mode) + ", not a regular file");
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
    if (fifo && errno == ENXIO) throw FileError(file, "cannot write: no process reads the FIFO");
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

void ReplaceRegular(const std::filesystem::path& shown, const std::filesystem::path& target,
                    const void* data, size_t size, mode_t mode) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string temp = (dir / ".qvntool-XXXXXX").string();
  HoldTerminatingSignals hold;
  int fd = mkstemp(temp.data());
  if (fd < 0) throw ErrnoError(shown, "cannot write", errno);
  auto fail = [&](int error) {
    unlink(temp.c_str());
    return ErrnoError(shown, "cannot write", error);
  };
  {
    Descriptor out(fd);
    if (fchmod(fd, mode) != 0) throw fail(errno);
    if (int error = WriteAll(fd, data, size)) throw fail(error);
    // On the disk before the rename, or a crash could leave the new name on no data.
    if (fsync(fd) != 0) throw fail(errno);
    if (int error = out.Close()) throw fail(error);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) throw fail(errno);
  // The rename itself lasts once the directory is on the disk; a file system
  // that cannot sync directories has nothing more to offer.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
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
  struct stat st;
  std::filesystem::path target = file;
  mode_t mode;
  if (stat(file.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      WriteInPlace(file, data, size, S_ISFIFO(st.st_mode));
      return;
    }
    if (!S_ISREG(st.st_mode)) throw NotRegular(file, st.st_mode);
    // The rename would replace a file the user may not write; refuse as a plain write would.
    if (access(file.c_str(), W_OK) != 0) throw ErrnoError(file, "cannot write", errno);
    // Through a symbolic link the file it names is replaced, and the link stays.
    char resolved[PATH_MAX];
    if (!realpath(file.c_str(), resolved)) throw ErrnoError(file, "cannot write", errno);
    target = resolved;
    mode = st.st_mode & 07777;
  } else if (errno == ENOENT) {
    struct stat link;
    if (lstat(file.c_str(), &link) == 0) throw FileError(file, "is a symbolic link to a missing file");
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  } else {
    throw ErrnoError(file, "cannot write", errno);
  }
  ReplaceRegular(file, target, data, size, mode);
}

void RefuseSameFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
  struct stat out;
  if (stat(output.c_str(), &out) != 0) return;
  for (const std::filesystem::path& input : inputs) {
    struct stat in;
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      throw FileError(output, "is the same file as the input " + input.string() +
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
  if (ec) throw FileError(file, "cannot open: " + ec.message());
  if (status.type() == std::filesystem::file_type::directory) throw FileError(file, "is a directory");
  if (!std::filesystem::is_regular_file(status))
    throw FileError(file, "is " + KindOf(status) + ", not a regular file");
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) throw FileError(file, "cannot open: " + ec.message());
  return size;
}

std::vector<uint8_t> ReadUpTo(const std::filesystem::path& file, size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FileError(file, "cannot open");
  std::vector<uint8_t> bytes;
  char chunk[65536];
  while (bytes.size() < limit && in) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, limit - bytes.size())));
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) throw FileError(file, "cannot read");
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
    if (status.type() == std::filesystem::file_type::directory) throw FileError(file, "is a directory");
    throw FileError(file, "is " + KindOf(status) + ", not a regular file");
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
      throw FileError(file, "cannot write");
    }
  }
  // Replaces the old file in one step, through to the disk.
  if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    std::filesystem::remove(temp, ec);
    throw FileError(file, "cannot write");
  }
}

void RefuseSameFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs) {
  std::error_code ec;
  for (const std::filesystem::path& input : inputs)
    if (std::filesystem::equivalent(output, input, ec) && !ec)
      throw FileError(output, "is the same file as the input " + input.string() +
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
  std::filesystem::create_directories(dir, ec);
  std::error_code kind;
  if (std::filesystem::exists(dir, kind) && !std::filesystem::is_directory(dir, kind))
    throw std::runtime_error(dir.string() + ": is not a directory");
  if (ec) throw std::runtime_error(dir.string() + ": cannot make the directory: " + ErrnoText(ec.value()));
  // Everything is compared before anything is written, so that a refusal writes nothing.
  std::vector<const DataFile*> toWrite;
  std::vector<std::filesystem::path> differing;
  for (const DataFile& file : files) {
    const std::filesystem::path path = dir / file.name;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
      toWrite.push_back(&file);
    } else if (ReadFileBytes(path) != file.bytes) {
      differing.push_back(path);
      toWrite.push_back(&file);
    }
  }
  if (!differing.empty() && !force) return differing;
  for (const DataFile* file : toWrite) WriteFileBytes(dir / file->name, file->bytes);
  return {};
}

}  // namespace qvn::tool

#include "platform/window/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace qvn {

namespace {

constexpr int RestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What a signal handler needs to give the terminal back; only one wait runs at a time.
int rawFd = -1;
termios savedTermios;

void RestoreAndRedeliver(int sig) {
  if (rawFd >= 0) tcsetattr(rawFd, TCSANOW, &savedTermios);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Raw mode for the lifetime of the object.
class RawMode {
 public:
  RawMode(int fd, const termios& saved) {
    savedTermios = saved;
    rawFd = fd;
    // Signals the program catches are its own business (they only wake the
    // wait); one that would end the process on the spot restores the terminal first.
    struct sigaction action {};
    action.sa_handler = &RestoreAndRedeliver;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(RestoredSignals); ++i) {
      sigaction(RestoredSignals[i], nullptr, &previous_[i]);
      replaced_[i] = previous_[i].sa_handler == SIG_DFL;
      if (replaced_[i]) sigaction(RestoredSignals[i], &action, nullptr);
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  }
  ~RawMode() {
    tcsetattr(rawFd, TCSANOW, &savedTermios);
    rawFd = -1;
    for (size_t i = 0; i < std::size(RestoredSignals); ++i)
      if (replaced_[i]) sigaction(RestoredSignals[i], &previous_[i], nullptr);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  struct sigaction previous_[std::size(RestoredSignals)];
  bool replaced_[std::size(RestoredSignals)] = {};
};

// Until `fd` has input (or its end, or an error): true; false when `wakeFd`
// became readable first.
bool AwaitInput(int fd, int wakeFd) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    const int n = poll(p, wakeFd >= 0 ? 2 : 1, -1);
    if (n < 0 && errno != EINTR) return true;  // the read will tell
    if (n <= 0) continue;
    if (wakeFd >= 0 && p[1].revents) return false;
    if (p[0].revents) return true;
  }
}

// One byte, or -1 at end of input or on an error.
int ReadByte(int fd) {
  unsigned char byte;
  for (;;) {
    ssize_t n = read(fd, &byte, 1);
    if (n >= 0) return n == 1 ? byte : -1;
    if (errno != EINTR) return -1;
  }
}

// The bytes that are already there, without waiting for more.
void DrainPending(int fd) {
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN))
    if (ReadByte(fd) < 0) return;
}

}  // namespace

bool WaitForTerminalKey(int fd, bool discardTypeahead, int wakeFd) {
  termios saved;
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    if (fd >= 0 && AwaitInput(fd, wakeFd)) ReadByte(fd);
    return false;
  }
  // A background job that reads its terminal is stopped; there is no key to be had.
  pid_t foreground = tcgetpgrp(fd);
  if (foreground != -1 && foreground != getpgrp()) return false;

  RawMode raw(fd, saved);
  if (discardTypeahead) DrainPending(fd);
  if (!AwaitInput(fd, wakeFd)) return false;
  const int key = ReadByte(fd);
  if (key < 0) return false;
  const cc_t interrupt = saved.c_cc[VINTR];
  if (interrupt != _POSIX_VDISABLE && key == interrupt) return true;
  DrainPending(fd);  // a cursor key sends a whole escape sequence
  return false;
}

}  // namespace qvn

#include "platform/window/terminal.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace qvn {

namespace {

// What a signal handler needs to give the terminal back and take it again;
// only one wait runs at a time.
int rawFd = -1;
termios savedTermios, rawTermios;

void RestoreAndRedeliver(int sig) {
  if (rawFd >= 0) tcsetattr(rawFd, TCSANOW, &savedTermios);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Raw again, without what was typed meanwhile (into the shell, or before the
// stop), but only in the foreground: a job continued in the background
// leaves the terminal to the shell until it is brought back.
void TakeTerminalAgain() {
  if (rawFd < 0 || tcgetpgrp(rawFd) != getpgrp()) return;
  tcsetattr(rawFd, TCSANOW, &rawTermios);
  tcflush(rawFd, TCIFLUSH);
}

void OnContinue(int) {
  const int savedErrno = errno;
  TakeTerminalAgain();
  errno = savedErrno;
}

// Ctrl+Z, or a stop sent from outside: the terminal as it was found, then the
// stop itself; once continued, the wait goes on.
void OnSuspend(int) {
  const int savedErrno = errno;
  if (rawFd >= 0) tcsetattr(rawFd, TCSANOW, &savedTermios);
  struct sigaction stop {}, ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the process stops here until it is continued
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  TakeTerminalAgain();
  errno = savedErrno;
}

struct Catch {
  int signal;
  void (*handler)(int);
  int flags;
};
// Signals the program catches are its own business (they only wake the
// wait); one that would end the process on the spot restores the terminal
// first, and job control hands it back and forth. Only where nobody else
// handles the signal.
constexpr Catch Caught[] = {
    {SIGINT, &RestoreAndRedeliver, 0},  {SIGTERM, &RestoreAndRedeliver, 0},
    {SIGHUP, &RestoreAndRedeliver, 0},  {SIGQUIT, &RestoreAndRedeliver, 0},
    // SA_RESTART: the wait's poll and read go on after a stop.
    {SIGTSTP, &OnSuspend, SA_RESTART}, {SIGCONT, &OnContinue, SA_RESTART},
};

// The job-control signals held back while the state above changes.
class HoldJobSignals {
 public:
  HoldJobSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~HoldJobSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  HoldJobSignals(const HoldJobSignals&) = delete;
  HoldJobSignals& operator=(const HoldJobSignals&) = delete;

 private:
  sigset_t saved_;
};

// Raw mode for the lifetime of the object.
class RawMode {
 public:
  RawMode(int fd, const termios& saved) {
    HoldJobSignals hold;
    savedTermios = saved;
    rawTermios = saved;
    rawTermios.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    rawTermios.c_cc[VMIN] = 1;
    rawTermios.c_cc[VTIME] = 0;
    rawFd = fd;
    for (size_t i = 0; i < std::size(Caught); ++i) {
      struct sigaction action {};
      action.sa_handler = Caught[i].handler;
      action.sa_flags = Caught[i].flags;
      sigemptyset(&action.sa_mask);
      sigaction(Caught[i].signal, nullptr, &previous_[i]);
      replaced_[i] = previous_[i].sa_handler == SIG_DFL;
      if (replaced_[i]) sigaction(Caught[i].signal, &action, nullptr);
    }
    tcsetattr(fd, TCSANOW, &rawTermios);
  }
  ~RawMode() {
    HoldJobSignals hold;
    tcsetattr(rawFd, TCSANOW, &savedTermios);
    rawFd = -1;
    for (size_t i = 0; i < std::size(Caught); ++i)
      if (replaced_[i]) sigaction(Caught[i].signal, &previous_[i], nullptr);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  struct sigaction previous_[std::size(Caught)];
  bool replaced_[std::size(Caught)] = {};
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
  // In raw mode the terminal's own keys are bytes like any other.
  auto is = [&saved](int key, int control) {
    return saved.c_cc[control] != _POSIX_VDISABLE && key == saved.c_cc[control];
  };
  for (;;) {
    if (!AwaitInput(fd, wakeFd)) return false;
    const int key = ReadByte(fd);
    if (key < 0) return false;
    if (is(key, VINTR)) return true;
    if (is(key, VSUSP)) {
      // Ctrl+Z: stopped as the shell expects; no key yet.
      raise(SIGTSTP);
      continue;
    }
    DrainPending(fd);  // a cursor key sends a whole escape sequence
    return false;
  }
}

}  // namespace qvn

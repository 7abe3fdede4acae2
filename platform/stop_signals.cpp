#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace qvn {

namespace {

// Lock-free, so that the handler may touch it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> installed{false};

#ifdef _WIN32

void OnStopSignal(int sig) {
  int none = 0;
  caught.compare_exchange_strong(none, sig);
  std::signal(sig, &OnStopSignal);  // the C runtime resets it before each call
}

}  // namespace

void CatchStopSignals() {
  if (installed.exchange(true)) return;
  std::signal(SIGINT, &OnStopSignal);
  std::signal(SIGTERM, &OnStopSignal);
}

int StopSignalWakeFd() { return -1; }

#else

int wakeRead = -1, wakeWrite = -1;

void OnStopSignal(int sig) {
  int none = 0;
  if (!caught.compare_exchange_strong(none, sig)) return;  // the first one decides
  const int savedErrno = errno;
  // The byte stays in the pipe: every later wait wakes at once as well.
  if (wakeWrite >= 0) (void)!write(wakeWrite, "", 1);
  alarm(StopGraceSeconds);
  errno = savedErrno;
}

// The stop path did not finish in time: it is stuck where no flag is read
// (a hung X server answers no call). The terminal is not raw there: key
// waits wake on the signal.
void OnStopOverdue(int) { _exit(128 + caught.load()); }

bool MakeWakePipe() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  for (int fd : fds) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  wakeRead = fds[0];
  wakeWrite = fds[1];
  return true;
}

}  // namespace

void CatchStopSignals() {
  if (installed.exchange(true)) return;
  MakeWakePipe();
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  // Interrupted calls go on: the flag is read where the program can act on
  // it, and the waits watch the pipe.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  struct sigaction overdue {};
  overdue.sa_handler = &OnStopOverdue;
  sigemptyset(&overdue.sa_mask);
  sigaction(SIGALRM, &overdue, nullptr);
}

int StopSignalWakeFd() { return wakeRead; }

#endif

int CaughtStopSignal() { return caught.load(); }

}  // namespace qvn

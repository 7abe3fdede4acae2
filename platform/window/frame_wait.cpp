#include "platform/window/frame_wait.h"

#include <time.h>

#include <cerrno>

#include "platform/stop_signals.h"

namespace qvn {

namespace {

// Longer than a typical wake-up latency, short enough to cost little: at 70
// frames a second it is under 1% of a core.
constexpr int64_t SpinNanoseconds = 100'000;

timespec ToTimespec(int64_t ns) {
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

int64_t MonotonicNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void WaitUntil(int64_t deadline) {
  const timespec wake = ToTimespec(deadline - SpinNanoseconds);
  if (MonotonicNow() < deadline - SpinNanoseconds)
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR)
      if (CaughtStopSignal()) return;  // this frame is the last: its pace no longer matters
  while (MonotonicNow() < deadline) {
  }
}

}  // namespace qvn

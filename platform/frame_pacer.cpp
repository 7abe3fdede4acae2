/*
 * Turns the time a frame is ready into the time to show it, by counting frames from a movable
 * start.
 */
#include "platform/frame_pacer.h"

namespace qvn {

namespace {
constexpr uint64_t NanosecondsPerSecond = 1'000'000'000;
}

void FramePacer::SetRate(uint32_t rate) {
  // Setting the same rate again must not restart the schedule, or a caller doing so before each
  // frame would never be paced.
  if (rate == rate_) return;
  rate_ = rate;
  started_ = false;
}

uint64_t FramePacer::Deadline(uint64_t now) {
  if (rate_ == 0) return now;
  if (!started_) {
    started_ = true;
    start_ = now;
    frame_ = 0;
    return now;
  }
  ++frame_;
  // From the start each time, so that rounding never accumulates.
  const uint64_t due = start_ + frame_ * NanosecondsPerSecond / rate_;
  const uint64_t period = NanosecondsPerSecond / rate_;
  if (now > due + period) {
    start_ = now;
    frame_ = 0;
    return now;
  }
  return now > due ? now : due;
}

}  // namespace qvn

/*
 * Gives each frame its deadline on the caller's clock; every call counts a frame, so Due must be
 * called once for each.
 */
#include "platform/frame_schedule.h"

#include <algorithm>

namespace qvn {

FrameSchedule::FrameSchedule(int framesPerSecond)
    : rate_(std::clamp(framesPerSecond, 1, MaxFrameRate)) {}

int64_t FrameSchedule::Due(int64_t now) {
  // The first call counts nothing, as no schedule runs yet.
  if (started_ && ++frame_ == rate_) {
    start_ += NanosecondsPerSecond;
    frame_ = 0;
  }
  const int64_t due = start_ + frame_ * NanosecondsPerSecond / rate_;
  if (started_ && now - due <= Period()) return due;
  if (started_) ++restarts_;
  started_ = true;
  start_ = now;
  frame_ = 0;
  return now;
}

}  // namespace qvn

// The deadlines of a steady frame rate, for backends that show frames to
// someone: frame n of a schedule is due at start + n / rate. A frame that is
// ready more than one period after its deadline starts a new schedule at its
// own time, so that a stall (a hidden page, a busy machine) is not made up
// afterwards by a burst of frames. Pure arithmetic on the caller's clock.
#pragma once

#include <cstdint>

namespace qvn {

inline constexpr uint32_t DefaultFrameRate = 70;

class FramePacer {
 public:
  // Frames a second; 0 paces nothing.
  explicit FramePacer(uint32_t rate = DefaultFrameRate) : rate_(rate) {}

  uint32_t Rate() const { return rate_; }
  // A new rate starts a new schedule with the next frame.
  void SetRate(uint32_t rate);

  // When the frame that is ready at `now` is due, in nanoseconds of the same
  // monotonic clock: `now` itself when it is due already.
  uint64_t Deadline(uint64_t now);

 private:
  uint32_t rate_;
  bool started_ = false;
  uint64_t start_ = 0;
  uint64_t frame_ = 0;  // frames of this schedule so far
};

}  // namespace qvn

// When frames are due in an interactive backend. The frame loop never reads a
// clock, so the world moves at the pace the platform presents at; this is that
// pace. Pure: the caller reads its own clock, so any backend (and a test with a
// fake clock) can share it.
#pragma once

#include <cstdint>

namespace qvn {

// The refresh rate of the 320 x 200 256-colour mode: about 1.1 s a full turn
// and 6 cells a second at full walking speed.
inline constexpr int DefaultFrameRate = 70;
inline constexpr int MaxFrameRate = 1000;
inline constexpr int64_t NanosecondsPerSecond = 1'000'000'000;

// How presentation keeps time.
struct FramePace {
  enum class Mode {
    Rate,      // `rate` frames a second, by the schedule below
    Unpaced,   // as fast as frames are drawn
    Display,   // in step with the display's refresh
  };
  Mode mode = Mode::Rate;
  int rate = DefaultFrameRate;  // 1..MaxFrameRate
  bool operator==(const FramePace&) const = default;
};

// Absolute deadlines, start + n / rate, so that the rate does not drift with
// the time a frame takes or the wait overshoots. A frame found late by more
// than one period starts the schedule again from itself: after a stall the
// frames come at the rate again, never in a burst catching up.
class FrameSchedule {
 public:
  explicit FrameSchedule(int framesPerSecond);

  // The time at which the frame about to be presented is due, told the time
  // now (nanoseconds on any monotonic clock). The first frame is due at once.
  // A result not after `now` means: present without waiting.
  int64_t Due(int64_t now);

  int64_t Period() const { return NanosecondsPerSecond / rate_; }
  // How often the schedule started again after a late frame.
  int Restarts() const { return restarts_; }

 private:
  int rate_;
  bool started_ = false;
  // Frame `frame_` is due at start_ + frame_ / rate_ seconds; start_ moves on
  // by a whole second every `rate_` frames, which is exact and keeps the
  // product small however long the run.
  int64_t start_ = 0;
  int64_t frame_ = 0;
  int restarts_ = 0;
};

}  // namespace qvn

// The rate at which a backend presents frames, as its overlay shows it:
// measured afresh every half second, so that it follows a change of pace
// and still reads steadily. Pure: the caller reads its own clock.
#pragma once

#include <cstdint>
#include <optional>

namespace qvn {

class FrameRateMeter {
 public:
  static constexpr int64_t Stretch = 500'000'000;  // nanoseconds measured over at a time

  // Forgets every presentation so far and the rate measured from them.
  void Restart();
  // A frame presented at `now` (nanoseconds on any monotonic clock).
  void Presented(int64_t now);
  // Frames a second over the last whole stretch; nothing until one has passed.
  std::optional<double> Rate() const { return rate_; }

 private:
  bool started_ = false;
  int64_t stretchStart_ = 0;
  int frames_ = 0;  // presented after the one that began the stretch
  std::optional<double> rate_;
};

}  // namespace qvn

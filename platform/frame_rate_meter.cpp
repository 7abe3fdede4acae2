#include "platform/frame_rate_meter.h"

namespace qvn {

void FrameRateMeter::Restart() {
  started_ = false;
  frames_ = 0;
  rate_.reset();
}

void FrameRateMeter::Presented(int64_t now) {
  if (!started_) {
    started_ = true;
    stretchStart_ = now;
    frames_ = 0;
    return;
  }
  ++frames_;
  const int64_t span = now - stretchStart_;
  if (span < Stretch) return;
  // Frames between the stretch's first presentation and this one, over the time between them.
  rate_ = frames_ * 1e9 / static_cast<double>(span);
  stretchStart_ = now;
  frames_ = 0;
}

}  // namespace qvn

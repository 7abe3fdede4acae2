#include "tools/frames/frame_timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

using Clock = std::chrono::steady_clock;

StageTime Summary(std::vector<double>& us) {
  double sum = 0;
  for (double u : us) sum += u;
  std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
  return {sum / us.size(), us[us.size() / 2]};
}

double Micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

double MeanRayLength(const Pose& pose) {
  CastView(pose.x, pose.y, pose.angle);
  double sum = 0;
  int hits = 0;
  for (const ColumnHit& hit : ColumnHits)
    if (hit.HitCode != 0) {
      sum += hit.Distance;
      ++hits;
    }
  return hits ? sum / hits : NoHitDistance;
}

namespace {

// One frame, stage by stage, into `at`. Not inlined into the loop below,
// whose vectors give it cleanups to run when unwinding: compiled for wasm,
// every call of such a function goes through JavaScript, which would add to
// every stage's time.
[[gnu::noinline]] void TimeOneFrame(const Pose& pose, bool floor, uint8_t* video, Clock::time_point (&at)[5]) {
  at[0] = Clock::now();
  CastView(pose.x, pose.y, pose.angle);
  at[1] = Clock::now();
  if (floor) DrawFloorCeiling(pose.x, pose.y, pose.angle);
  else FillFloorCeilingFlat();
  at[2] = Clock::now();
  DrawWalls();
  at[3] = Clock::now();
  CopyBuffer(FrameBuffer, video);
  at[4] = Clock::now();
}

// The first frames of a process show how fast its code is before it is
// settled, not how fast it draws: under a JavaScript engine the first code
// of a wasm module is its baseline compiler's, replaced by optimised code
// only after a while. So a process draws untimed frames for a moment before
// it times its first.
void WarmUpOnce(const Pose& pose, bool floor, uint8_t* video) {
  static bool warm = false;
  if (warm) return;
  warm = true;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(300);
  Clock::time_point t[5];
  do TimeOneFrame(pose, floor, video, t);
  while (t[4] < until);
}

}  // namespace

FrameTiming TimeFrames(const Pose& pose, long frames, bool floor, uint8_t* video) {
  WarmUpOnce(pose, floor, video);
  std::vector<double> cast, fill, walls, copy, frame;
  for (std::vector<double>* v : {&cast, &fill, &walls, &copy, &frame}) v->reserve(size_t(frames));
  const Clock::time_point begin = Clock::now();
  for (long f = 0; f < frames; ++f) {
    Clock::time_point t[5];
    TimeOneFrame(pose, floor, video, t);
    cast.push_back(Micro(t[1] - t[0]));
    fill.push_back(Micro(t[2] - t[1]));
    walls.push_back(Micro(t[3] - t[2]));
    copy.push_back(Micro(t[4] - t[3]));
    frame.push_back(Micro(t[4] - t[0]));
  }
  FrameTiming t{};
  t.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  t.cast = Summary(cast);
  t.floor = Summary(fill);
  t.walls = Summary(walls);
  t.copy = Summary(copy);
  t.frame = Summary(frame);
  t.meanRay = MeanRayLength(pose);
  return t;
}

}  // namespace qvn::tool

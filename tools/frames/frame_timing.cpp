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

FrameTiming TimeFrames(const Pose& pose, long frames, bool floor, uint8_t* video) {
  std::vector<double> cast, fill, walls, copy, frame;
  for (std::vector<double>* v : {&cast, &fill, &walls, &copy, &frame}) v->reserve(size_t(frames));
  const Clock::time_point begin = Clock::now();
  for (long f = 0; f < frames; ++f) {
    const Clock::time_point t0 = Clock::now();
    CastView(pose.x, pose.y, pose.angle);
    const Clock::time_point t1 = Clock::now();
    if (floor) DrawFloorCeiling(pose.x, pose.y, pose.angle);
    else FillFloorCeilingFlat();
    const Clock::time_point t2 = Clock::now();
    DrawWalls();
    const Clock::time_point t3 = Clock::now();
    CopyBuffer(FrameBuffer, video);
    const Clock::time_point t4 = Clock::now();
    cast.push_back(Micro(t1 - t0));
    fill.push_back(Micro(t2 - t1));
    walls.push_back(Micro(t3 - t2));
    copy.push_back(Micro(t4 - t3));
    frame.push_back(Micro(t4 - t0));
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

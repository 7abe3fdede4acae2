// The report of qvntool bench on the drawing, shared with the benchmark that
// runs the engine built for wasm under node: each stage of the frame at one
// pose, or a table of poses (the sweep of depths), optionally beside the two
// yardsticks measured at the same poses in interleaved rounds.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/frames/frame_setup.h"

namespace qvn::tool {

// The poses of --sweep.
inline constexpr int SweepPoseCount = 9;

struct ReportOptions {
  long frames;  // per pose and round
  bool floor;   // the floor cast, or the flat fill
  int rounds;
};

// The fill limit and the textbook caster: median microseconds per frame
// over `frames` frames, the caster's from the pose.
class Yardsticks {
 public:
  virtual ~Yardsticks() = default;
  virtual double FillLimit(long frames) = 0;
  virtual double Textbook(const Pose& pose, long frames) = 0;
};

// Every stage's mean and median at one pose, the frame rate and the mean ray.
void PrintStages(const ReportOptions& o, const Pose& pose, uint8_t* video);

// A table of one line a pose: mean ray and each stage's median over the
// rounds; with yardsticks (or none) their medians and the frame's ratios to
// them, each the median of the rounds' ratios. The rounds go through all the
// poses in turn, each pose's drawing followed by its yardsticks.
void PrintPoseTable(const ReportOptions& o, const Pose& pose, Yardsticks* yardsticks, uint8_t* video);

// The sweep's poses, from a wall to the longest view, as a table.
void PrintSweep(const ReportOptions& o, Yardsticks* yardsticks, uint8_t* video);

}  // namespace qvn::tool

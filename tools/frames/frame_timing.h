// Timing the drawing of the frame loop stage by stage: the same steps as a
// pass of the loop, each on its own clock.
#pragma once

#include <cstdint>

#include "tools/frames/frame_setup.h"

namespace qvn::tool {

struct StageTime {
  double mean, median;  // microseconds per frame
};

struct FrameTiming {
  StageTime cast, floor, walls, copy, frame;
  double meanRay;  // mean Distance of the columns that met a wall; 9050 if none did
  double seconds;  // wall time of all the frames
};

// Draws `frames` frames from the pose into `video` (the floor cast, or the
// flat fill when `floor` is false) on the engine as it stands.
FrameTiming TimeFrames(const Pose& pose, long frames, bool floor, uint8_t* video);

// The mean ray length of the view from a pose, from one CastView.
double MeanRayLength(const Pose& pose);

}  // namespace qvn::tool

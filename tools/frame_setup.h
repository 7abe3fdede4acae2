// What the tools that draw frames outside the program share: a pose on the
// command line and the engine started from the data files.
#pragma once

#include <cstdint>
#include <string>

namespace qvn::tool {

struct Pose {
  int16_t x, y, angle;
};

// "X,Y,ANGLE": world units 0..6399 and an angle 0..1302; a UsageError otherwise.
Pose ParsePose(const std::string& text);

// The engine ready to draw from the data files of the data directory, with
// the floor of the icy or the normal slot; returns the player's start pose.
// A missing or short data file stops with the program's error.
Pose StartUpForFrames(bool ice);

}  // namespace qvn::tool

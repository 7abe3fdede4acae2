// What the tools that draw frames outside the program share: a pose and the
// engine started from the data files.
#pragma once

#include <cstdint>

namespace qvn::tool {

struct Pose {
  int16_t x, y, angle;
};

// The engine ready to draw from the data files of the data directory, with
// the floor of the icy or the normal slot; returns the player's start pose.
// A missing or short data file stops with the program's error.
Pose StartUpForFrames(bool ice);

}  // namespace qvn::tool

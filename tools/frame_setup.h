// What the tools that draw frames outside the program share: a pose on the
// command line, start-up without keyboard or video mode, and one frame's
// drawing as the frame loop does it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qvn::tool {

struct Pose {
  int16_t x, y, angle;
};

// "X,Y,ANGLE": world units 0..6399 and an angle 0..1302; a UsageError otherwise.
Pose ParsePose(const std::string& text);
// The player's pose at the start of play.
Pose StartPose();

// Start-up as the program does it from the data files of the current
// directory, without the keyboard and the video mode, with an empty door
// table and the floor of the icy or the normal slot. A missing or short data
// file stops with the program's error.
void StartUpForFrames(bool ice);

// Steps 1 to 3 of a pass of the frame loop: the view cast, the floor and
// ceiling (or the flat fill) and the walls, into FrameBuffer.
void DrawFrame(const Pose& pose, bool floor);

}  // namespace qvn::tool

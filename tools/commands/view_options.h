// The view that render, explain and bench draw, as each takes it on its
// command line: --at X,Y,ANGLE, --nofloor and --ice.
#pragma once

#include <optional>
#include <string>

#include "tools/commands/commands.h"
#include "tools/frames/frame_setup.h"

namespace qvn::tool {

struct ViewOptions {
  std::optional<Pose> pose;  // --at; the command's own default without it
  bool floor = true;         // --nofloor: the flat floor and ceiling
  bool ice = false;          // --ice: the icy floor's texture
};

// "X,Y,ANGLE": world units 0..6399 and an angle 0..1302; a UsageError
// naming `option` otherwise.
Pose ParsePose(const std::string& text, const char* option = "--at");

// When args[i] is one of the view's options, takes it into `view` (moving i
// onto its value, if it has one) and returns true; false for any other.
bool TakeViewOption(const Args& args, size_t& i, ViewOptions& view);

}  // namespace qvn::tool

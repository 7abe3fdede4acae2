/*
 * Gives the frame-drawing tools their viewpoint, either parsed from the command line or taken from
 * the engine once it is started. StartUpForFrames works on the engine's globals.
 */
#include "tools/frame_setup.h"

#include <charconv>

#include "control/player.h"
#include "platform/command_line.h"
#include "shell/engine_setup.h"
#include "tools/commands.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn::tool {

Pose ParsePose(const std::string& text) {
  // For "3200,1600,651", a is 4 and b is 9. Without a first comma the second search starts at npos
  // and finds nothing either. A third comma stays in the ANGLE text.
  const size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos)
    throw UsageError{"--at needs X,Y,ANGLE, not " + Quoted(text)};
  // A viewpoint inside the map, world units; an angle of the turn, 0..1302.
  return Pose{static_cast<int16_t>(ParseNumber(text.substr(0, a), 0, MapUnits - 1, "X")),
              static_cast<int16_t>(ParseNumber(text.substr(a + 1, b - a - 1), 0, MapUnits - 1, "Y")),
              static_cast<int16_t>(ParseNumber(text.substr(b + 1), 0, 1302, "ANGLE"))};
}

Pose StartUpForFrames(bool ice) {
  PrepareEngineFromDataFiles();
  // Set after the preparation, so that nothing done there can replace the icy floor; without `ice`
  // the slot stays as the preparation left it.
  if (ice) FloorTexture = FloorSlotIcy;
  return Pose{static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle};
}

}  // namespace qvn::tool

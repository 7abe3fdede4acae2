/*
 * Starts the engine first, and only then picks the icy floor and reads the player's position as
 * the pose.
 */
#include "tools/frames/frame_setup.h"

#include "control/player.h"
#include "shell/engine_setup.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn::tool {

Pose StartUpForFrames(bool ice) {
  PrepareEngineFromDataFiles();
  if (ice) FloorTexture = FloorSlotIcy;
  return Pose{static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle};
}

}  // namespace qvn::tool

#include "tools/frame_setup.h"

#include "world/texture_slots.h"

#include <charconv>

#include "control/keyboard.h"
#include "control/player.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "tools/commands.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn::tool {

namespace {

int ParseNumber(const std::string& text, int low, int high, const std::string& what) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty() || value < low || value > high)
    throw UsageError{what + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'"};
  return value;
}

}  // namespace

Pose ParsePose(const std::string& text) {
  const size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos)
    throw UsageError{"--at needs X,Y,ANGLE, not '" + text + "'"};
  // A viewpoint inside the map, world units; an angle of the turn, 0..1302.
  return Pose{static_cast<int16_t>(ParseNumber(text.substr(0, a), 0, 6399, "X")),
              static_cast<int16_t>(ParseNumber(text.substr(a + 1, b - a - 1), 0, 6399, "Y")),
              static_cast<int16_t>(ParseNumber(text.substr(b + 1), 0, 1302, "ANGLE"))};
}

Pose StartPose() {
  InitAngleConstants();  // the start angle is one of them
  return Pose{static_cast<int16_t>(StartX), static_cast<int16_t>(StartY),
              static_cast<int16_t>(Angle270)};
}

void StartUpForFrames(bool ice) {
  ResetProgramState();
  InitAngleConstants();
  BuildTables();
  LoadLevel();
  LoadGraphicsData();
  DoorCount = 0;
  FloorTexture = ice ? FloorSlotIcy : FloorSlotNormal;
}

void DrawFrame(const Pose& pose, bool floor) {
  CastView(pose.x, pose.y, pose.angle);
  if (floor) DrawFloorCeiling(pose.x, pose.y, pose.angle);
  else FillFloorCeilingFlat();
  DrawWalls();
}

}  // namespace qvn::tool

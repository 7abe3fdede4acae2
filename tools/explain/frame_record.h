// A copy of what the engine kept of one drawn frame: the pose, the view
// cast's records, the door table, the grid, the page and the palette. The
// explain picture is made from this alone, so a frame can be explained after
// the run that drew it has moved on.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "raycast/viewcast.h"
#include "tools/frames/frame_setup.h"
#include "tools/pictures/texture_colours.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn::tool {

struct FrameRecord {
  Pose pose{};
  bool floor = true;         // false: the flat floor and ceiling
  uint8_t floorTexture = 0;  // the floor's slot, normal or icy
  int frame = 0;             // the frame's number in a run; 0 for one drawn from a pose
  int16_t firstRayAngle = 0;  // column 0's ray; column c looks along firstRayAngle + c
  uint16_t anglesPerTurn = 0;
  ColumnHit hits[ViewColumns]{};
  ViewCastDetail cast{};
  DoorTableState doors{};
  LevelMapRecord level{};
  std::vector<uint8_t> page;  // PageSize bytes
  std::array<DacColor, 256> dac{};
  SlotColours slots;  // mean colours of the textures as loaded
};

// Copies the records of the frame the engine drew last, from `pose`, on the
// installed platform's palette. Reads the engine's state and changes nothing.
FrameRecord RecordFrame(const Pose& pose, bool floor);

}  // namespace qvn::tool

/*
 * Formats the engine's global state as one line of text, without a line feed: the fixed fields
 * first, then a group for each door in use. It changes none of that state, so it can be called
 * between passes of the frame loop.
 */
#include "tools/formats/trace.h"

#include <cstdio>

#include "control/keyboard.h"
#include "control/player.h"
#include "shell/driver.h"
#include "world/door_table.h"
#include "world/texture_slots.h"

namespace qvn::tool {

std::string TraceLine() {
  char buf[256];
  // Seventeen significant digits are enough to read a double back exactly, so even the smallest
  // drift in a speed shows in the trace.
  std::snprintf(buf, sizeof buf, "%d %u %u %d %.17g %.17g %d %d %d %d %u %u %u %u", FrameCount,
                PlayerX, PlayerY, PlayerAngle, TurnSpeed, MoveSpeed, StepX, StepY,
                IceMode ? 1 : 0, IceHeading, FloorTexture, OldCellX, OldCellY, DoorCount);
  std::string line = buf;
  // Slots count from 1, so the last one in use is Doors[DoorCount].
  for (int d = 1; d <= DoorCount; ++d) {
    const DoorSlot& door = Doors[d];
    std::snprintf(buf, sizeof buf, " %u,%u,%u,%u,", door.CellX, door.CellY, door.Slide,
                  door.State);
    line += buf;
    // The timer of an opening door is left out as "-", so its value cannot make two traces differ.
    line += door.State == DoorOpening ? "-" : std::to_string(door.Timer);
  }
  return line;
}

}  // namespace qvn::tool

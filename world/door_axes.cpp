#include "world/door_axes.h"

namespace qvn {

namespace {

// Outside the grid counts as wall, as the map's border is.
bool Solid(const LevelMapRecord& level, int x, int y) {
  if (!InGrid(static_cast<unsigned>(x), static_cast<unsigned>(y))) return true;
  return !Passable(level.Cells[x - 1][y - 1]);
}

}  // namespace

DoorAxes DoorAxesOf(const LevelMapRecord& level, int x, int y) {
  const bool wallsLeftRight = Solid(level, x - 1, y) && Solid(level, x + 1, y);
  const bool wallsAboveBelow = Solid(level, x, y - 1) && Solid(level, x, y + 1);
  if (wallsLeftRight != wallsAboveBelow) return DoorAxes{wallsLeftRight, wallsAboveBelow};
  return DoorAxes{true, true};
}

}  // namespace qvn

// Which middle line of a door cell the rays stop at, from the cells around
// it; for the pictures of the grid from above.
#pragma once

#include "world/level.h"

namespace qvn {

// A door between walls to its left and right is met by rays crossing the
// lines of constant y, so it lies along x; between walls above and below it
// lies along y. Any other door is met on both middle lines.
struct DoorAxes {
  bool alongX = false, alongY = false;
};
DoorAxes DoorAxesOf(const LevelMapRecord& level, int x, int y);

// The part slid open of a door along x is always at its low-x end. Of one
// along y in column `cellX`, it is at the low-y end seen from lower x and at
// the high-y end seen from higher x (`viewerX` in world units).
inline bool DoorOpensAtHighY(int cellX, int viewerX) { return viewerX > CellUnits * cellX - CellUnits / 2; }

}  // namespace qvn

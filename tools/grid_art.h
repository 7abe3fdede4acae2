// How a grid cell looks from above in the tools' pictures: a wall filled with
// its texture's mean colour, a door as a bar on the middle line(s) that rays
// stop at, with the part slid open drawn apart.
#pragma once

#include <cstdint>

#include "tools/rgb_canvas.h"
#include "world/level.h"

namespace qvn::tool {

inline constexpr Rgb EmptyCellColour{36, 36, 40};

// The middle lines of a door cell worth drawing. A door between walls to its
// left and right is met by rays crossing the lines of constant y, so it lies
// along x; between walls above and below it lies along y. Any other door is
// met on both middle lines, and both are drawn.
struct DoorAxes {
  bool alongX = false, alongY = false;
};
DoorAxes DoorAxesOf(const LevelMapRecord& level, int x, int y);

// A wall cell; a wall whose picture is missing gets black stripes as well.
void PaintWall(RgbImage& image, const Rect& cell, Rgb colour, bool fallback);

struct DoorLook {
  Rgb shut, open;
  uint8_t slide = 0;  // texture columns slid open, 0..128
  // The open part of a door along x is always at its low-x end. One along y
  // opens at its low-y end seen from lower x, at its high-y end from higher x.
  bool openAtHighY = false;
};
// The door's bar(s) over whatever `cell` already shows.
void PaintDoor(RgbImage& image, const Rect& cell, DoorAxes axes, const DoorLook& look);

}  // namespace qvn::tool

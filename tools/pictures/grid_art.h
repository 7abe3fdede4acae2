// How a grid cell looks from above in the tools' pictures: a wall filled with
// its texture's mean colour, a door as a bar on the middle line(s) that rays
// stop at, with the part slid open drawn apart.
#pragma once

#include <cstdint>

#include "tools/pictures/rgb_canvas.h"
#include "world/door_axes.h"
#include "world/level.h"

namespace qvn::tool {

inline constexpr Rgb EmptyCellColour{36, 36, 40};

// A wall cell; a wall whose picture is missing gets black stripes as well.
void PaintWall(RgbImage& image, const Rect& cell, Rgb colour, bool fallback);

struct DoorLook {
  Rgb shut, open;
  uint8_t slide = 0;  // texture columns slid open, 0..128
  bool openAtHighY = false;  // DoorOpensAtHighY
};
// The door's bar(s) over whatever `cell` already shows.
void PaintDoor(RgbImage& image, const Rect& cell, DoorAxes axes, const DoorLook& look);

}  // namespace qvn::tool

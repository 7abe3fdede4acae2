/*
 * Paints grid cells as filled rectangles: walls whole, doors as one or two thin bars.
 */
#include "tools/grid_art.h"

#include <algorithm>

namespace qvn::tool {

void PaintWall(RgbImage& image, const Rect& cell, Rgb colour, bool fallback) {
  FillRect(image, cell, colour);
  if (fallback) Hatch(image, cell, Rgb{0, 0, 0}, 3);
}

// Takes the cell as square, using its width for both directions. The open length is rounded to the
// nearest pixel: a side of 16 at slide 64 opens (1024 + 64) / 128 = 8 pixels, and slide 128 opens
// all 16.
void PaintDoor(RgbImage& image, const Rect& cell, DoorAxes axes, const DoorLook& look) {
  const int side = cell.w;
  const int thick = std::max(2, side / 4);
  const int across = (side - thick) / 2;
  // Pixels of the bar's length that are open: slide / 2 of 64 world units.
  const int open = (look.slide * side + 64) / 128;
  if (axes.alongX) {
    const int y = cell.y + across;
    FillRect(image, {cell.x + open, y, side - open, thick}, look.shut);
    FillRect(image, {cell.x, y + thick / 2, open, 1}, look.open);
  }
  if (axes.alongY) {
    const int x = cell.x + across;
    const int shutFrom = look.openAtHighY ? cell.y : cell.y + open;
    const int openFrom = look.openAtHighY ? cell.y + side - open : cell.y;
    FillRect(image, {x, shutFrom, thick, side - open}, look.shut);
    FillRect(image, {x + thick / 2, openFrom, 1, open}, look.open);
  }
}

}  // namespace qvn::tool

#include "tools/pictures/grid_art.h"

#include "draw/door_bar.h"

namespace qvn::tool {

void PaintWall(RgbImage& image, const Rect& cell, Rgb colour, bool fallback) {
  FillRect(image, cell, colour);
  if (fallback) Hatch(image, cell, Rgb{0, 0, 0}, 3);
}

void PaintDoor(RgbImage& image, const Rect& cell, DoorAxes axes, const DoorLook& look) {
  ForEachDoorBarRect(cell.x, cell.y, cell.w, look.slide, axes.alongX, axes.alongY, look.openAtHighY,
                     [&](int x, int y, int w, int h, bool shut) {
                       FillRect(image, {x, y, w, h}, shut ? look.shut : look.open);
                     });
}

}  // namespace qvn::tool

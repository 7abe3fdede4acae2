// Where a door is drawn in a picture from above, for the tools' pictures and
// the overlay: a bar on the middle line(s) of its cell that the rays
// stop at, and beside the shut part a thin line where it has slid open.
#pragma once

#include <algorithm>

namespace qvn {

// Calls fill(x, y, w, h, shut) for each rectangle of a door in the square
// cell of `side` pixels at (cellX, cellY), slid `slide` of 128 open.
template <class Fill>
void ForEachDoorBarRect(int cellX, int cellY, int side, int slide, bool alongX, bool alongY, bool openAtHighY,
                        Fill fill) {
  const int thick = std::max(2, side / 4);
  const int across = (side - thick) / 2;
  const int open = (slide * side + 64) / 128;
  if (alongX) {
    const int y = cellY + across;
    fill(cellX + open, y, side - open, thick, true);
    fill(cellX, y + thick / 2, open, 1, false);
  }
  if (alongY) {
    const int x = cellX + across;
    const int shutFrom = openAtHighY ? cellY : cellY + open;
    const int openFrom = openAtHighY ? cellY + side - open : cellY;
    fill(x, shutFrom, thick, side - open, true);
    fill(x + thick / 2, openFrom, 1, open, false);
  }
}

}  // namespace qvn

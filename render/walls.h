#pragma once

#include <cstdint>

#include "world/framebuffer.h"

namespace qvn {

// The rows of one column's slice of height h (at least 1): the texture step
// in 8.8 fixed point, the first screen row drawn, how many rows are drawn,
// and the texture row position at the first of them, cut at the window's
// top and bottom.
struct WallSlice {
  uint16_t step;
  int top;  // the row the slice would start at, uncut
  int row, rows;
  uint16_t position;
};
inline WallSlice SliceOfHeight(int h) {
  constexpr int windowRows = ViewWindow.bottom - ViewWindow.top + 1;  // 183
  WallSlice s{};
  s.step = static_cast<uint16_t>(2 * (16384 / h));
  s.top = HorizonRow - h / 2;
  if (s.top < ViewWindow.top) {
    const uint32_t skipped = (static_cast<uint32_t>(ViewWindow.top - s.top) * s.step) >> 8;
    s.position = static_cast<uint16_t>(skipped * 256);
    s.row = ViewWindow.top;
    s.rows = windowRows;
  } else {
    s.position = 0;
    s.row = s.top;
    s.rows = h;
  }
  if (s.row + s.rows - 1 > ViewWindow.bottom) s.rows = ViewWindow.bottom - s.row + 1;
  return s;
}

// TexColumn 125 and above draw texture column 125.
inline constexpr uint8_t LastDrawnTexColumn = 125;
inline int DrawnTexColumn(uint8_t texColumn) {
  return texColumn >= LastDrawnTexColumn ? LastDrawnTexColumn : texColumn;
}

// Draws one scaled texture slice per view column from ColumnHits.
void DrawWalls();
// The same pixels, one column at a time: DrawWalls draws neighbouring columns
// of one slice together, and this is kept callable so that the two can be
// compared.
void DrawWallsColumnByColumn();

}  // namespace qvn

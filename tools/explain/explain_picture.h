// The explain picture: how the engine made one frame, drawn from its own
// records. On the left the grid from above with every view column's ray from
// the player to its hit point, coloured by the tracer that won and by whether
// the column's height was looked up or interpolated; on the right the frame,
// enlarged, with the same columns marked under it; a legend below.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/explain/frame_explanation.h"
#include "tools/explain/frame_record.h"
#include "tools/pictures/png_image.h"
#include "tools/pictures/rgb_canvas.h"

namespace qvn::tool {

struct ColumnRange {
  int first = 0, last = ViewColumns - 1;
  bool Contains(int c) const { return c >= first && c <= last; }
  bool Whole() const { return first == 0 && last == ViewColumns - 1; }
};

// The part of the world the top-down panel shows: cells firstCellX ..
// firstCellX + cellsWide - 1 across (likewise down), cellPixels to a cell,
// the top left corner of cell (firstCellX, firstCellY) at pixel (left, top).
struct TopDownView {
  int left = 0, top = 0;
  int firstCellX = 1, firstCellY = 1, cellsWide = 0, cellsHigh = 0;
  int cellPixels = 0;

  Rect Area() const { return {left, top, cellsWide * cellPixels, cellsHigh * cellPixels}; }
  Rect CellRect(int x, int y) const {
    return {left + (x - firstCellX) * cellPixels, top + (y - firstCellY) * cellPixels, cellPixels,
            cellPixels};
  }
  // The pixel of a world coordinate: its distance from the view's corner,
  // scaled by cellPixels / 64 and rounded down.
  int PixelX(int wx) const;
  int PixelY(int wy) const;
};

struct ExplainLayout {
  int width = 0, height = 0;
  TopDownView view;
  Rect frame;   // the page, FrameScale times enlarged
  Rect strip;   // one tick per column under the frame
  Rect labels;  // every 20th column's hit cell and texture column
  Rect legend;
};
inline constexpr int FrameScale = 2;
inline constexpr int LabelEvery = 20;

// The smallest part of the grid around the player that holds every hit
// point of the columns in `range`, as large as the panel allows.
ExplainLayout LayOutExplain(const FrameRecord& record, ColumnRange range);

struct ExplainedRay {
  int column;
  int fromX, fromY;  // the player, in panel pixels
  int toX, toY;      // the column's hit point
  uint8_t side;      // 1: TraceXLines won, 2: TraceYLines
  bool exact;        // HeightIsExact
};
// The rays as the panel draws them: every column in `range` whose ray met a
// wall or door, in column order.
std::vector<ExplainedRay> ExplainRays(const FrameRecord& record, const TopDownView& view,
                                      ColumnRange range);

Rgb RayColour(uint8_t side, bool exact);

RgbImage DrawExplainPicture(const FrameRecord& record, ColumnRange range = {});

}  // namespace qvn::tool

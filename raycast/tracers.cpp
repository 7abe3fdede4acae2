#include "raycast/tracers.h"

#include "raycast/line_walk.h"

namespace qvn {

namespace {

using namespace walk;

// Lines 0, 64, ..., 6400: no walk examines more.
constexpr int MaxLines = GridSize + 1;

bool InMap(double v) { return v >= 0.0 && v <= MapUnits; }

// Cells outside 1..100 count as empty, so a walk through an open border or
// the tie rule's look at index 0 never reads outside the grid.
template <bool XLines>
uint8_t CellAt(unsigned lineCell, unsigned crossCell) {
  const unsigned x = XLines ? lineCell : crossCell, y = XLines ? crossCell : lineCell;
  return x - 1 < unsigned(GridSize) && y - 1 < unsigned(GridSize) ? LevelMap.Cells[x - 1][y - 1]
                                                                   : CellEmpty;
}

// One walk, made at compile time for one family of lines, one direction
// along it and one across it. start: the coordinate across the lines (x for
// TraceXLines). Every line examined lies in another column of cells (another
// row for TraceYLines), so a walk never meets a cell twice: the door cells it
// passes need not be emptied in the grid to be passed only once.
//
// OnMap: the start lies in 0..6399. Then every line examined but the last one
// of the map (6400 toward increasing, 0 toward decreasing, whose cells lie
// outside the grid and are empty) has its cells in the grid, the number of
// lines is known beforehand, and a crossing that only falls (or only rises)
// can leave the map at one end only. Any other start walks as written down.
template <bool XLines, bool TowardIncreasing, bool TieToLower, bool Mirrored, bool CrossingFalls, bool OnMap>
uint8_t WalkLines(int16_t start, double crossing, double crossingStep, int32_t reach, TraceHit& hit) {
  constexpr int lineStep = TowardIncreasing ? CellUnits : -CellUnits;
  constexpr int lineStride = LineStride<XLines, TowardIncreasing>;
  constexpr int crossStride = CrossStride<XLines>;
  uint16_t line = FirstLine(start, TowardIncreasing);
  // The first line at `reach` from the start, or beyond it, is not examined.
  const int64_t stopLine = TowardIncreasing ? int64_t(start) + reach : int64_t(start) - reach;

  if (crossing > MapUnits || crossing < 0.0) crossing = 0.0;

  int lines = MaxLines;
  // The grid's bytes, and where in them cell (line's cell, 1) of the line
  // examined lies; used only while the line's cells are in the grid.
  const uint8_t* grid = reinterpret_cast<const uint8_t*>(LevelMap.Cells);
  int cells = 0;
  if constexpr (OnMap) {
    lines = LinesWithin<TowardIncreasing>(start, reach);
    cells = FirstLineCells<XLines, TowardIncreasing>(start);
  }
  for (; lines > 0; --lines) {
    if constexpr (!OnMap)
      if (TowardIncreasing ? line >= stopLine : line <= stopLine) return 0;
    const uint16_t r = RoundToWord(crossing);
    unsigned crossCell = r / CellUnits + 1u;
    uint8_t c;
    if constexpr (OnMap) {
      // r lies in 0..6400; 6400 is the first cell outside, whose lower
      // neighbour the tie rule may still take.
      if (TieToLower && r % CellUnits == 0 && crossCell > 1 &&
          grid[cells + int(crossCell - 2) * crossStride] != CellEmpty)
        --crossCell;
      c = crossCell <= unsigned(GridSize) ? grid[cells + int(crossCell - 1) * crossStride] : CellEmpty;
      cells += lineStride;
    } else {
      const unsigned lineCell = line / CellUnits + (TowardIncreasing ? 1 : 0);
      if (TieToLower && r % CellUnits == 0 && CellAt<XLines>(lineCell, crossCell - 1) != CellEmpty)
        --crossCell;
      c = CellAt<XLines>(lineCell, crossCell);
    }
    if (c != CellEmpty &&
        Meet<XLines, TowardIncreasing, Mirrored>(c, line, r, crossCell, crossing, crossingStep, hit))
      return c;
    line = static_cast<uint16_t>(line + lineStep);
    crossing += crossingStep;
    if constexpr (OnMap) {
      if (CrossingFalls ? crossing < 0.0 : crossing > MapUnits) break;
    } else {
      // A line below 0 wraps to a large unsigned value and ends the walk too.
      if (line > MapUnits || !InMap(crossing)) break;
    }
  }
  return 0;
}

// The walk for a start and a crossing step, its last three choices made here.
template <bool XLines, bool TowardIncreasing, bool TieToLower, bool Mirrored>
uint8_t Walk(int16_t start, double crossing, double crossingStep, int32_t reach, TraceHit& hit) {
  // A step of 0 or more never lets the crossing fall, one below 0 never lets it rise.
  if (start < 0 || start >= MapUnits)
    return WalkLines<XLines, TowardIncreasing, TieToLower, Mirrored, false, false>(start, crossing, crossingStep,
                                                                                 reach, hit);
  if (crossingStep < 0.0)
    return WalkLines<XLines, TowardIncreasing, TieToLower, Mirrored, true, true>(start, crossing, crossingStep,
                                                                               reach, hit);
  return WalkLines<XLines, TowardIncreasing, TieToLower, Mirrored, false, true>(start, crossing, crossingStep,
                                                                              reach, hit);
}

// The walk of a start whose last three choices are made at run time.
template <bool XLines>
uint8_t WalkFrom(int16_t start, const Start& s, int32_t reach, TraceHit& hit) {
  if (s.towardIncreasing)
    return s.tieToLower ? Walk<XLines, true, true, false>(start, s.crossing, s.step, reach, hit)
                        : Walk<XLines, true, false, false>(start, s.crossing, s.step, reach, hit);
  if (s.mirrored)
    return s.tieToLower ? Walk<XLines, false, true, true>(start, s.crossing, s.step, reach, hit)
                        : Walk<XLines, false, false, true>(start, s.crossing, s.step, reach, hit);
  return s.tieToLower ? Walk<XLines, false, true, false>(start, s.crossing, s.step, reach, hit)
                      : Walk<XLines, false, false, false>(start, s.crossing, s.step, reach, hit);
}

}  // namespace

double XLinesFirstCrossing(int16_t x, int16_t y, int16_t angle) {
  if (angle == Angle0 || angle == Angle180) return y;
  const bool towardIncreasing = angle > Angle270 || angle < Angle90;
  return y + double(FirstLine(x, towardIncreasing) - x) * TangensTable[angle];
}

double YLinesFirstCrossing(int16_t x, int16_t y, int16_t angle) {
  if (angle == Angle90 || angle == Angle270) return x;
  return x + double(FirstLine(y, angle < Angle180) - y) / TangensTable[angle];
}

uint8_t TraceXLinesWithin(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit) {
  // Parallel to the lines the tables hold placeholders: nothing is found.
  if (!XLinesTraceable(angle)) return 0;
  return WalkFrom<true>(x, XLinesStart(x, y, angle), reach, hit);
}

uint8_t TraceYLinesWithin(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit) {
  // Along the lines the tangent is 0 or nearly so: nothing is found.
  if (!YLinesTraceable(angle)) return 0;
  return WalkFrom<false>(y, YLinesStart(x, y, angle), reach, hit);
}

namespace {

template <auto Within>
uint8_t TraceAll(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                 uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY) {
  // Outputs that no cell met overwrites stay as the caller left them.
  TraceHit hit{hitX, hitY, hitCellX, hitCellY, texColumn};
  const uint8_t code = Within(x, y, angle, UnlimitedReach, hit);
  hitX = hit.hitX;
  hitY = hit.hitY;
  hitCellX = hit.cellX;
  hitCellY = hit.cellY;
  texColumn = hit.texColumn;
  return code;
}

}  // namespace

uint8_t TraceXLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY) {
  return TraceAll<TraceXLinesWithin>(x, y, angle, hitX, hitY, texColumn, hitCellX, hitCellY);
}

uint8_t TraceYLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY) {
  return TraceAll<TraceYLinesWithin>(x, y, angle, hitX, hitY, texColumn, hitCellX, hitCellY);
}

}  // namespace qvn

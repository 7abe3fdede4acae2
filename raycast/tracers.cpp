#include "raycast/tracers.h"

#include <algorithm>

#include "raycast/hit_rules.h"
#include "raycast/rounding.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/level.h"

namespace qvn {

namespace {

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

// Where a walk is written down for the tools that explain a frame. The
// engine's own walks take walk::NoWalkRecord, whose calls vanish with their
// arguments: their code is what it was.
struct WalkRecord {
  TraceWalk& walk;
  void Begin(bool towardIncreasing, double first, double step) {
    walk.towardIncreasing = towardIncreasing;
    walk.firstCrossing = first;
    walk.crossingStep = step;
    walk.count = 0;
  }
  void Line(uint16_t line, double crossing, uint16_t r, unsigned cellX, unsigned cellY, bool corner,
            uint8_t code) {
    WalkLine& l = walk.lines[walk.count++];
    l = WalkLine{};
    l.line = line;
    l.crossing = crossing;
    l.rounded = r;
    l.cellX = static_cast<uint16_t>(cellX);
    l.cellY = static_cast<uint16_t>(cellY);
    l.corner = corner;
    l.code = code;
  }
  void Door(double crossing, uint16_t r, uint8_t d, uint8_t slide, uint8_t texColumn) {
    WalkLine& l = walk.lines[walk.count - 1];
    l.doorCrossing = crossing;
    l.doorRounded = r;
    l.doorNumber = d;
    l.doorSlide = slide;
    l.doorTexColumn = texColumn;
    l.passed = d != 0 && texColumn < slide;
  }
};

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
template <bool XLines, bool TowardIncreasing, bool TieToLower, bool Mirrored, bool CrossingFalls, bool OnMap,
          class Record>
uint8_t WalkLines(int16_t start, double crossing, double crossingStep, int32_t reach, TraceHit& hit,
                  Record& record) {
  constexpr int lineStep = TowardIncreasing ? CellUnits : -CellUnits;
  // From one line's cells to the next line's, and from one cell of a line
  // to the next along it.
  constexpr int lineStride = (XLines ? GridSize : 1) * (TowardIncreasing ? 1 : -1);
  constexpr int crossStride = XLines ? 1 : GridSize;
  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(start) & 0xFFC0);
  uint16_t line = TowardIncreasing ? static_cast<uint16_t>(cleared + CellUnits) : cleared;
  // The first line at `reach` from the start, or beyond it, is not examined.
  const int64_t stopLine = TowardIncreasing ? int64_t(start) + reach : int64_t(start) - reach;

  record.Begin(TowardIncreasing, crossing, crossingStep);
  if (crossing > MapUnits || crossing < 0.0) crossing = 0.0;

  int lines = MaxLines;
  // The grid's bytes, and where in them cell (line's cell, 1) of the line
  // examined lies; used only while the line's cells are in the grid.
  const uint8_t* grid = reinterpret_cast<const uint8_t*>(LevelMap.Cells);
  int cells = 0;
  if constexpr (OnMap) {
    const int64_t last = TowardIncreasing ? std::min<int64_t>(MapUnits - CellUnits, stopLine - 1)
                                          : std::max<int64_t>(CellUnits, stopLine + 1);
    const int64_t span = TowardIncreasing ? last - line : line - last;
    lines = span < 0 ? 0 : int(span / CellUnits + 1);
    const int lineCell = line / CellUnits + (TowardIncreasing ? 1 : 0);
    cells = (lineCell - 1) * (XLines ? GridSize : 1);
  }
  for (; lines > 0; --lines) {
    if constexpr (!OnMap)
      if (TowardIncreasing ? line >= stopLine : line <= stopLine) return 0;
    const uint16_t r = walk::RoundToWord(crossing);
    unsigned crossCell = r / CellUnits + 1u;
    uint8_t c;
    if constexpr (OnMap) {
      // r lies in 0..6400.
      c = walk::CellBehind<TieToLower>(grid + cells, crossStride, r, crossCell);
      cells += lineStride;
    } else {
      const unsigned lineCell = line / CellUnits + (TowardIncreasing ? 1 : 0);
      if (TieToLower && r % CellUnits == 0 && CellAt<XLines>(lineCell, crossCell - 1) != CellEmpty)
        --crossCell;
      c = CellAt<XLines>(lineCell, crossCell);
    }
    const unsigned lineCell = line / CellUnits + (TowardIncreasing ? 1 : 0);
    record.Line(line, crossing, r, XLines ? lineCell : crossCell, XLines ? crossCell : lineCell,
                crossCell != r / CellUnits + 1u, c);
    if (c != CellEmpty &&
        walk::Meet<XLines, TowardIncreasing, Mirrored>(c, line, r, crossCell, crossing, crossingStep, hit, record))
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
template <bool XLines, bool TowardIncreasing, bool TieToLower, bool Mirrored, class Record>
uint8_t Walk(int16_t start, double crossing, double crossingStep, int32_t reach, TraceHit& hit, Record& record) {
  // A step of 0 or more never lets the crossing fall, one below 0 never lets it rise.
  if (start < 0 || start >= MapUnits)
    return WalkLines<XLines, TowardIncreasing, TieToLower, Mirrored, false, false>(start, crossing, crossingStep,
                                                                                 reach, hit, record);
  if (crossingStep < 0.0)
    return WalkLines<XLines, TowardIncreasing, TieToLower, Mirrored, true, true>(start, crossing, crossingStep,
                                                                               reach, hit, record);
  return WalkLines<XLines, TowardIncreasing, TieToLower, Mirrored, false, true>(start, crossing, crossingStep,
                                                                              reach, hit, record);
}

bool ValidAngle(int16_t angle) { return angle >= 0 && angle <= static_cast<int16_t>(Angle360); }

// Inlined, so that the engine's tracers below are their own walk as before.
template <class Record>
[[gnu::always_inline]] inline uint8_t TraceX(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit, Record record) {
  // Parallel to the lines the tables hold placeholders: nothing is found.
  if (!ValidAngle(angle) || angle == Angle90 || angle == Angle270) return 0;
  const bool towardIncreasing = angle > Angle270 || angle < Angle90;
  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(x) & 0xFFC0);
  const int firstLine = towardIncreasing ? cleared + 64 : cleared;
  const bool horizontal = angle == Angle0 || angle == Angle180;
  double step = horizontal ? 0.0 : YNextTable[angle];
  if (!towardIncreasing) step = -step;
  const double first =
      horizontal ? double(y) : y + double(static_cast<uint16_t>(firstLine) - x) * TangensTable[angle];
  // Toward increasing x the mirrored texture never applies, toward
  // decreasing x always but at Angle90 and Angle270, which are excluded.
  if (towardIncreasing)
    return angle > Angle180 ? Walk<true, true, true, false>(x, first, step, reach, hit, record)
                            : Walk<true, true, false, false>(x, first, step, reach, hit, record);
  return angle > Angle180 ? Walk<true, false, true, true>(x, first, step, reach, hit, record)
                          : Walk<true, false, false, true>(x, first, step, reach, hit, record);
}

// Inlined, so that the engine's tracers below are their own walk as before.
template <class Record>
[[gnu::always_inline]] inline uint8_t TraceY(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit, Record record) {
  // Along the lines the tangent is 0 or nearly so: nothing is found.
  if (!ValidAngle(angle) || angle == Angle0 || angle == Angle180 || angle == Angle360) return 0;
  const bool towardIncreasing = angle < Angle180;
  const bool tieToLower = Angle90 < angle && angle < Angle270;
  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(y) & 0xFFC0);
  const int firstLine = towardIncreasing ? cleared + 64 : cleared;
  const bool vertical = angle == Angle90 || angle == Angle270;
  double step = vertical ? 0.0 : XNextTable[angle];
  if (!towardIncreasing) step = -step;
  const double first =
      vertical ? double(x) : x + double(static_cast<uint16_t>(firstLine) - y) / TangensTable[angle];
  if (towardIncreasing)
    return tieToLower ? Walk<false, true, true, false>(y, first, step, reach, hit, record)
                      : Walk<false, true, false, false>(y, first, step, reach, hit, record);
  return tieToLower ? Walk<false, false, true, false>(y, first, step, reach, hit, record)
                    : Walk<false, false, false, false>(y, first, step, reach, hit, record);
}

}  // namespace

uint8_t TraceXLinesWithin(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit) {
  return TraceX(x, y, angle, reach, hit, walk::NoWalkRecord{});
}

uint8_t TraceYLinesWithin(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit) {
  return TraceY(x, y, angle, reach, hit, walk::NoWalkRecord{});
}

uint8_t TraceXLinesWalked(int16_t x, int16_t y, int16_t angle, TraceHit& hit, TraceWalk& walk) {
  walk = TraceWalk{};
  return TraceX(x, y, angle, UnlimitedReach, hit, WalkRecord{walk});
}

uint8_t TraceYLinesWalked(int16_t x, int16_t y, int16_t angle, TraceHit& hit, TraceWalk& walk) {
  walk = TraceWalk{};
  return TraceY(x, y, angle, UnlimitedReach, hit, WalkRecord{walk});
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

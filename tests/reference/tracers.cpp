#include "tests/reference/tracers.h"

#include <cmath>

#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn::reference {

namespace {

constexpr int CellEdge = 64;
constexpr int MapEdge = 6400;  // 100 cells of 64
// Lines 0, 64, ..., 6400: no walk examines more.
constexpr int MaxLines = GridSize + 1;

// Cells outside 1..100 count as empty, so a walk through an open border or
// the tie rule's look at index 0 never reads outside the grid.
uint8_t CellAt(unsigned x, unsigned y) { return InGrid(x, y) ? Grid(x, y) : CellEmpty; }

// Halves go to the even neighbour. The result is taken modulo 2^16, as the
// hit point is an unsigned 16-bit value; only a door's moved point can lie
// outside the map.
uint16_t RoundToWord(double v) {
  return static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(v)));
}

bool InMap(double v) { return v >= 0.0 && v <= MapEdge; }

// The door cells whose open part a ray passed; they read 0 until the call ends.
struct PassedDoors {
  uint16_t x[MaxLines];
  uint16_t y[MaxLines];
  int count = 0;

  void Pass(uint16_t cellX, uint16_t cellY) {
    if (count == MaxLines) return;  // cannot happen: one door per examined line
    x[count] = cellX;
    y[count] = cellY;
    ++count;
    Grid(cellX, cellY) = CellEmpty;
  }
  ~PassedDoors() {
    for (int i = 0; i < count; ++i) Grid(x[i], y[i]) = CellDoor;
  }
};

// Both tracers walk one family of lines; `Walk` holds what differs between them.
struct Walk {
  bool towardIncreasing;  // along the line coordinate
  bool tieToLower;        // at a corner, prefer the lower neighbour when it is not empty
  bool mirrored;          // TexColumn counted from the other end
  bool xLines;            // true for TraceXLines
};

uint8_t TexColumnOf(uint16_t along, bool mirrored) {
  const int m = along % CellEdge;
  return static_cast<uint8_t>(mirrored ? 128 - 2 * m : 2 * m);
}

// start: the coordinate across the lines (x for TraceXLines); other: along them.
uint8_t WalkLines(const Walk& w, int16_t start, double firstCrossing, double crossingStep,
                  uint16_t& hitX, uint16_t& hitY, uint8_t& texColumn, uint16_t& hitCellX,
                  uint16_t& hitCellY) {
  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(start) & 0xFFC0);
  uint16_t line = w.towardIncreasing ? static_cast<uint16_t>(cleared + CellEdge) : cleared;
  const int16_t lineStep = w.towardIncreasing ? CellEdge : -CellEdge;

  double crossing = firstCrossing;
  if (crossing > MapEdge || crossing < 0.0) crossing = 0.0;

  PassedDoors passed;
  bool found = false;
  uint8_t code = 0;
  for (int examined = 0; examined < MaxLines; ++examined) {
    const uint16_t lineCell = static_cast<uint16_t>(line / CellEdge + (w.towardIncreasing ? 1 : 0));
    const uint16_t r = RoundToWord(crossing);
    uint16_t crossCell = static_cast<uint16_t>(r / CellEdge + 1);
    auto cell = [&](uint16_t cross) {
      return w.xLines ? CellAt(lineCell, cross) : CellAt(cross, lineCell);
    };
    if (w.tieToLower && r % CellEdge == 0 && cell(static_cast<uint16_t>(crossCell - 1)) != 0)
      crossCell = static_cast<uint16_t>(crossCell - 1);

    const uint8_t c = cell(crossCell);
    if (c != CellEmpty) {
      found = true;
      code = c;
      uint16_t cellX = w.xLines ? lineCell : crossCell;
      uint16_t cellY = w.xLines ? crossCell : lineCell;
      uint16_t lineHit = line;
      uint16_t crossHit = r;
      if (c == CellDoor) {
        // A door stands on the line through the middle of its cell.
        lineHit = static_cast<uint16_t>(lineHit + lineStep / 2);
        crossHit = RoundToWord(crossing + crossingStep / 2);
      }
      hitX = w.xLines ? lineHit : crossHit;
      hitY = w.xLines ? crossHit : lineHit;
      texColumn = TexColumnOf(crossHit, w.mirrored);
      hitCellX = cellX;
      hitCellY = cellY;
      if (c == CellDoor) {
        const uint8_t d = FindDoor(static_cast<uint8_t>(cellX), static_cast<uint8_t>(cellY));
        if (d != 0 && texColumn < Doors[d].Slide) {
          found = false;
          passed.Pass(cellX, cellY);
        } else if (d != 0) {
          texColumn = static_cast<uint8_t>(texColumn - Doors[d].Slide);
        }
      }
    }
    line = static_cast<uint16_t>(line + lineStep);
    crossing += crossingStep;
    // A line below 0 wraps to a large unsigned value and ends the walk too.
    if (found || line > MapEdge || !InMap(crossing)) break;
  }
  return found ? code : 0;
}

bool ValidAngle(int16_t angle) { return angle >= 0 && angle <= static_cast<int16_t>(Angle360); }

}  // namespace

uint8_t TraceXLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY) {
  // Parallel to the lines the tables hold placeholders: nothing is found.
  if (!ValidAngle(angle) || angle == Angle90 || angle == Angle270) return 0;
  Walk w;
  w.towardIncreasing = angle > Angle270 || angle < Angle90;
  w.tieToLower = angle > Angle180;
  w.mirrored = Angle90 < angle && angle < Angle270;
  w.xLines = true;

  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(x) & 0xFFC0);
  const int firstLine = w.towardIncreasing ? cleared + 64 : cleared;
  const bool horizontal = angle == Angle0 || angle == Angle180;
  double step = horizontal ? 0.0 : YNextTable[angle];
  if (!w.towardIncreasing) step = -step;
  const double first =
      horizontal ? double(y) : y + double(static_cast<uint16_t>(firstLine) - x) * TangensTable[angle];
  return WalkLines(w, x, first, step, hitX, hitY, texColumn, hitCellX, hitCellY);
}

uint8_t TraceYLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY) {
  // Along the lines the tangent is 0 or nearly so: nothing is found.
  if (!ValidAngle(angle) || angle == Angle0 || angle == Angle180 || angle == Angle360) return 0;
  Walk w;
  w.towardIncreasing = angle < Angle180;
  w.tieToLower = Angle90 < angle && angle < Angle270;
  w.mirrored = false;
  w.xLines = false;

  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(y) & 0xFFC0);
  const int firstLine = w.towardIncreasing ? cleared + 64 : cleared;
  const bool vertical = angle == Angle90 || angle == Angle270;
  double step = vertical ? 0.0 : XNextTable[angle];
  if (!w.towardIncreasing) step = -step;
  const double first =
      vertical ? double(x) : x + double(static_cast<uint16_t>(firstLine) - y) / TangensTable[angle];
  return WalkLines(w, y, first, step, hitX, hitY, texColumn, hitCellX, hitCellY);
}

}  // namespace qvn::reference

// What every walk along one family of grid lines shares, whether it follows
// one ray (the tracers) or several columns' rays at once (the view cast's
// packets): where it starts, how many lines it may look at, and what it does
// at a non-empty cell.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raycast/rounding.h"
#include "raycast/tracers.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn::walk {

// The result is taken modulo 2^16, as the hit point is an unsigned 16-bit
// value; only a door's moved point can lie outside the map.
inline uint16_t RoundToWord(double v) { return static_cast<uint16_t>(RoundHalfEven(v)); }

template <bool Mirrored>
uint8_t TexColumnOf(uint16_t along) {
  const int m = along % CellUnits;
  return static_cast<uint8_t>(Mirrored ? 128 - 2 * m : 2 * m);
}

// How a walk goes for one ray: the choices that make its code, and its first
// crossing and crossing step.
struct Start {
  bool towardIncreasing, tieToLower, mirrored;
  double crossing, step;
  // Whether the crossing only falls: a step of 0 or more never lets it fall,
  // one below 0 never lets it rise.
  bool Falls() const { return step < 0.0; }
};

inline bool ValidAngle(int16_t angle) { return angle >= 0 && angle <= static_cast<int16_t>(Angle360); }
// The tracers' excluded angles, where they find nothing.
inline bool XLinesTraceable(int16_t angle) { return ValidAngle(angle) && angle != Angle90 && angle != Angle270; }
inline bool YLinesTraceable(int16_t angle) {
  return ValidAngle(angle) && angle != Angle0 && angle != Angle180 && angle != Angle360;
}

inline uint16_t FirstLine(int16_t start, bool towardIncreasing) {
  const uint16_t cleared = static_cast<uint16_t>(static_cast<uint16_t>(start) & 0xFFC0);
  return towardIncreasing ? static_cast<uint16_t>(cleared + CellUnits) : cleared;
}

// For a traceable angle only.
inline Start XLinesStart(int16_t x, int16_t y, int16_t angle) {
  Start s{};
  s.towardIncreasing = angle > Angle270 || angle < Angle90;
  s.tieToLower = angle > Angle180;
  // Toward increasing x the mirrored texture never applies, toward
  // decreasing x always but at Angle90 and Angle270, which are excluded.
  s.mirrored = !s.towardIncreasing;
  const bool horizontal = angle == Angle0 || angle == Angle180;
  s.step = horizontal ? 0.0 : YNextTable[angle];
  if (!s.towardIncreasing) s.step = -s.step;
  s.crossing = XLinesFirstCrossing(x, y, angle);
  return s;
}

inline Start YLinesStart(int16_t x, int16_t y, int16_t angle) {
  Start s{};
  s.towardIncreasing = angle < Angle180;
  s.tieToLower = Angle90 < angle && angle < Angle270;
  s.mirrored = false;
  const bool vertical = angle == Angle90 || angle == Angle270;
  s.step = vertical ? 0.0 : XNextTable[angle];
  if (!s.towardIncreasing) s.step = -s.step;
  s.crossing = YLinesFirstCrossing(x, y, angle);
  return s;
}

// A start in 0..6399 across the lines: every line a walk examines but the
// last one of the map (6400 toward increasing, 0 toward decreasing, whose
// cells lie outside the grid and are empty) has its cells in the grid, and
// the number of lines is known beforehand.
inline bool OnMap(int16_t start) { return start >= 0 && start < MapUnits; }

// How many lines a walk from an on-map start examines at most: those before
// the first line `reach` or more units from the start, and none of the map's
// last line.
template <bool TowardIncreasing>
int LinesWithin(int16_t start, int32_t reach) {
  const int64_t line = FirstLine(start, TowardIncreasing);
  const int64_t stopLine = TowardIncreasing ? int64_t(start) + reach : int64_t(start) - reach;
  const int64_t last = TowardIncreasing ? std::min<int64_t>(MapUnits - CellUnits, stopLine - 1)
                                        : std::max<int64_t>(CellUnits, stopLine + 1);
  const int64_t span = TowardIncreasing ? last - line : line - last;
  return span < 0 ? 0 : int(span / CellUnits + 1);
}

// From one line's cells to the next line's, and from one cell of a line to
// the next along it, in the grid's bytes.
template <bool XLines, bool TowardIncreasing>
inline constexpr int LineStride = (XLines ? GridSize : 1) * (TowardIncreasing ? 1 : -1);
template <bool XLines>
inline constexpr int CrossStride = XLines ? 1 : GridSize;

// Where in the grid's bytes cell (the first line's cell, 1) lies.
template <bool XLines, bool TowardIncreasing>
int FirstLineCells(int16_t start) {
  const int lineCell = FirstLine(start, TowardIncreasing) / CellUnits + (TowardIncreasing ? 1 : 0);
  return (lineCell - 1) * (XLines ? GridSize : 1);
}

// What a walk does at a non-empty cell: writes the outputs and tells whether
// the walk ends there (it goes on through the open part of a door).
template <bool XLines, bool TowardIncreasing, bool Mirrored>
bool Meet(uint8_t c, uint16_t line, uint16_t r, unsigned crossCell, double crossing, double crossingStep,
          TraceHit& hit) {
  constexpr int lineStep = TowardIncreasing ? CellUnits : -CellUnits;
  const unsigned lineCell = line / CellUnits + (TowardIncreasing ? 1 : 0);
  uint16_t lineHit = line;
  uint16_t crossHit = r;
  if (c == CellDoor) {
    // A door stands on the line through the middle of its cell.
    lineHit = static_cast<uint16_t>(lineHit + lineStep / 2);
    crossHit = RoundToWord(crossing + crossingStep / 2);
  }
  hit.hitX = XLines ? lineHit : crossHit;
  hit.hitY = XLines ? crossHit : lineHit;
  hit.cellX = static_cast<uint16_t>(XLines ? lineCell : crossCell);
  hit.cellY = static_cast<uint16_t>(XLines ? crossCell : lineCell);
  hit.texColumn = TexColumnOf<Mirrored>(crossHit);
  if (c != CellDoor) return true;
  const uint8_t d = FindDoor(static_cast<uint8_t>(hit.cellX), static_cast<uint8_t>(hit.cellY));
  if (d == 0) return true;
  if (hit.texColumn >= Doors[d].Slide) {
    hit.texColumn = static_cast<uint8_t>(hit.texColumn - Doors[d].Slide);
    return true;
  }
  // The ray passes the open part; the outputs keep the door's values.
  return false;
}

}  // namespace qvn::walk

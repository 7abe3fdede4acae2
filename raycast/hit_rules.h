// What a walk along grid lines does at each line it examines on the map: the
// cell behind the line with the tie rule at grid corners, and the hit rules
// at a non-empty cell (door middle lines, texture columns, open doors). The
// tracers and the view cast's own walks share them.
#pragma once

#include <cstdint>

#include "raycast/rounding.h"
#include "raycast/tracers.h"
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

// The code of the cell behind a line whose cells lie in the grid, at the
// rounded crossing r in 0..6400; `line` points at the line's cell with
// cross index 1, and crossStride steps from one cross index to the next.
// 6400 is the first cell outside, whose lower neighbour the tie rule may
// still take. crossCell: the cell's cross index.
template <bool TieToLower>
uint8_t CellBehind(const uint8_t* line, int crossStride, uint16_t r, unsigned& crossCell) {
  crossCell = r / CellUnits + 1u;
  if (TieToLower && r % CellUnits == 0 && crossCell > 1 && line[int(crossCell - 2) * crossStride] != CellEmpty)
    --crossCell;
  return crossCell <= unsigned(GridSize) ? line[int(crossCell - 1) * crossStride] : CellEmpty;
}

// A walk that nobody writes down: its calls vanish with their arguments.
struct NoWalkRecord {
  void Begin(bool, double, double) {}
  void Line(uint16_t, double, uint16_t, unsigned, unsigned, bool, uint8_t) {}
  void Door(double, uint16_t, uint8_t, uint8_t, uint8_t) {}
};

// The outputs at a non-empty cell c behind `line`, crossed at `crossing`
// (r rounded, in cell crossCell across): the hit point, on the line for a
// wall and on the door's middle line for a door, the cell and the texture
// column before a door's slide.
template <bool XLines, bool TowardIncreasing, bool Mirrored>
void WriteHit(uint8_t c, uint16_t line, uint16_t r, unsigned crossCell, double crossing, double crossingStep,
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
}

// What a walk does at a non-empty cell: writes the outputs and tells whether
// the walk ends there (it goes on through the open part of a door).
template <bool XLines, bool TowardIncreasing, bool Mirrored, class Record>
bool Meet(uint8_t c, uint16_t line, uint16_t r, unsigned crossCell, double crossing, double crossingStep,
          TraceHit& hit, Record& record) {
  WriteHit<XLines, TowardIncreasing, Mirrored>(c, line, r, crossCell, crossing, crossingStep, hit);
  if (c != CellDoor) return true;
  const uint8_t d = FindDoor(static_cast<uint8_t>(hit.cellX), static_cast<uint8_t>(hit.cellY));
  record.Door(crossing + crossingStep / 2, XLines ? hit.hitY : hit.hitX, d, d ? Doors[d].Slide : 0, hit.texColumn);
  if (d == 0) return true;
  if (hit.texColumn >= Doors[d].Slide) {
    hit.texColumn = static_cast<uint8_t>(hit.texColumn - Doors[d].Slide);
    return true;
  }
  // The ray passes the open part; the outputs keep the door's values.
  return false;
}

}  // namespace qvn::walk

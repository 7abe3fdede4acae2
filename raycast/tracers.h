// The two grid tracers: each walks one family of grid lines (x = k * 64 or
// y = k * 64) from a start point along a ray and stops at the first crossing
// behind which lies a non-empty cell. Doors are met on their middle line and
// let the ray pass their open part.
#pragma once

#include <cstdint>

#include "world/level.h"

namespace qvn {

// Returns the cell code hit (0 when the ray left the map on this family of
// lines). The outputs are written whenever a non-empty cell is met.
uint8_t TraceXLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY);
uint8_t TraceYLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY);

// What a tracer reports besides its code.
struct TraceHit {
  uint16_t hitX, hitY;
  uint16_t cellX, cellY;
  uint8_t texColumn;
};

// No reach: the walk goes as far as the tracers above.
inline constexpr int32_t UnlimitedReach = INT32_MAX;

// The tracers for a caller that only wants hits nearer than it already has:
// the walk gives up, returning 0, before the first line that lies `reach` or
// more units from the start point across the lines (|line - x| for
// TraceXLines, |line - y| for TraceYLines). Up to there the result and `hit`
// are those of the tracers above; after a 0 `hit` means nothing.
uint8_t TraceXLinesWithin(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit);
uint8_t TraceYLinesWithin(int16_t x, int16_t y, int16_t angle, int32_t reach, TraceHit& hit);

// A walk line by line, for the tools that explain a frame: the tracers above
// fill none of it and are the same code as before it existed.
struct WalkLine {
  uint16_t line;          // the grid line's coordinate (an x for TraceXLines)
  double crossing;        // where the ray crosses it, before rounding
  uint16_t rounded;       // the crossing rounded, halves to even
  uint16_t cellX, cellY;  // the cell looked at behind the line
  bool corner;            // the crossing lies on a grid corner and the lower neighbour was taken
  uint8_t code;           // that cell's code
  // For a door cell: the crossing of its middle line before and after
  // rounding, its record in the door table (0: none, shut at rest), that
  // record's slide, the texture column there before the slide is taken off,
  // and whether the ray went on through the open part.
  double doorCrossing;
  uint16_t doorRounded;
  uint8_t doorNumber, doorSlide, doorTexColumn;
  bool passed;
};
struct TraceWalk {
  bool towardIncreasing;
  double firstCrossing;  // as computed, before a crossing off the map is put back to 0
  double crossingStep;
  int count;  // lines examined
  WalkLine lines[GridSize + 1];
};
// The tracers above with the walk written down; the same result and hit.
uint8_t TraceXLinesWalked(int16_t x, int16_t y, int16_t angle, TraceHit& hit, TraceWalk& walk);
uint8_t TraceYLinesWalked(int16_t x, int16_t y, int16_t angle, TraceHit& hit, TraceWalk& walk);

}  // namespace qvn

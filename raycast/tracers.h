// The two grid tracers: each walks one family of grid lines (x = k * 64 or
// y = k * 64) from a start point along a ray and stops at the first crossing
// behind which lies a non-empty cell. Doors are met on their middle line and
// let the ray pass their open part.
#pragma once

#include <cstdint>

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

}  // namespace qvn

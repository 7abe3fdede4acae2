// The two grid tracers: each walks one family of grid lines (x = k * 64 or
// y = k * 64) from a start point along a ray and stops at the first crossing
// behind which lies a non-empty cell. Doors are met on their middle line and
// let the ray pass their open part.
#pragma once

#include <cstdint>

namespace qvn::reference {

// Returns the cell code hit (0 when the ray left the map on this family of
// lines). The outputs are written whenever a non-empty cell is met.
uint8_t TraceXLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY);
uint8_t TraceYLines(int16_t x, int16_t y, int16_t angle, uint16_t& hitX, uint16_t& hitY,
                    uint8_t& texColumn, uint16_t& hitCellX, uint16_t& hitCellY);

}  // namespace qvn::reference

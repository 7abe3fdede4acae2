#pragma once

#include <cstdint>

namespace qvn {

// The floor caster: every floor pixel textured from the ground point it shows,
// the ceiling its mirror image about the horizon.
void DrawFloorCeiling(int16_t x, int16_t y, int16_t angle);
// The same pixels, one row at a time: what DrawFloorCeiling does on targets
// without a faster path, kept callable so that the two can be compared.
void DrawFloorCeilingPortable(int16_t x, int16_t y, int16_t angle);
// The "-nofloor" view: ceiling and floor in two flat colours.
void FillFloorCeilingFlat();

inline constexpr uint8_t FlatCeilingColour = 35;
inline constexpr uint8_t FlatFloorColour = 165;

}  // namespace qvn

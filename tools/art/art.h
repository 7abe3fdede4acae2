// The default art, all drawn by code: the palette, the eight textures and the
// background. Integer arithmetic only, so every machine makes the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/formats/picture_file.h"

namespace qvn::art {

// The colour ramps of the palette: `length` entries from dark to light.
struct Ramp {
  int first, length;
};
inline constexpr Ramp Grey{0, 32};
inline constexpr Ramp Plaster{32, 16};
inline constexpr Ramp BrickRed{48, 32};
inline constexpr Ramp Slate{80, 32};
inline constexpr Ramp Wood{112, 32};
inline constexpr Ramp Steel{144, 16};
inline constexpr Ramp Terracotta{160, 16};
inline constexpr Ramp Ice{176, 32};
inline constexpr Ramp Paint{208, 16};
inline constexpr Ramp Brass{224, 16};
inline constexpr Ramp Navy{240, 15};
inline constexpr uint8_t Black = 255;

// 768 bytes of 6-bit levels.
std::vector<uint8_t> MakePalette();

// Slots 1..4 brick, stone, wood, metal; 5 door; 6 floor; 7 icy floor; 8 ceiling.
qvn::tool::IndexedPicture MakeTexture(int slot);

// The whole screen, 320 x 200.
qvn::tool::IndexedPicture MakeBackground();

}  // namespace qvn::art

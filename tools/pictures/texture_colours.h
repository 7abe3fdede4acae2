// The colour a texture shows from afar: the mean of its texels through the
// palette. Top-down pictures fill each cell with its slot's mean colour.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/pictures/rgb_canvas.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn::tool {

// The mean of the 128 x 128 texels through `dac`, each channel rounded.
Rgb MeanTextureColour(const uint8_t* texels, const std::array<DacColor, 256>& dac);

struct SlotColour {
  Rgb colour;
  std::string file;     // the picture the slot is loaded from; empty when the level names none
  std::string problem;  // why the picture could not be read; empty when it was
  std::vector<uint8_t> texels;  // the texture, 128 x 128 row by row; empty when there is a problem
};
// Entries 1..8; entry 0 is unused.
using SlotColours = std::array<SlotColour, TextureSlotCount + 1>;

// Shown for a slot whose picture could not be read: loud on purpose.
inline constexpr Rgb FallbackColour{255, 0, 255};

// The slots of `level` as the program loads them from `dir`: the palette
// (entry 255 black) and the wall pictures the level names, then the door,
// floor, icy floor and ceiling pictures, through the program's own loaders.
// A picture that is missing or short gets FallbackColour and its problem;
// a palette that cannot be read throws std::runtime_error. `shades`, when
// given, gets the palette as the screen shows it.
SlotColours LoadSlotColours(const std::filesystem::path& dir, const LevelMapRecord& level,
                            std::array<Rgb, 256>* shades = nullptr);

}  // namespace qvn::tool

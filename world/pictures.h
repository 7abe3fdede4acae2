// Picture files (a header of width - 1 and height - 1, then rows of palette
// indices), the eight 128 x 128 textures cut from them, and the palette.
#pragma once

#include <cstdint>
#include <string>

#include "world/texture_slots.h"

namespace qvn {

inline constexpr int PaletteFileSize = 768;

void LoadPicture(const std::string& name, uint8_t* page, uint16_t x, uint16_t y);
void LoadPalette(const std::string& name);
void SetDacColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void LoadTexture(const std::string& name, int slot);

}  // namespace qvn

// Picture files (a header of width - 1 and height - 1, then rows of palette
// indices), the eight 128 x 128 textures cut from them, and the palette.
#pragma once

#include <cstdint>
#include <string>

namespace qvn {

inline constexpr int TextureSize = 128;
inline constexpr int TextureBytes = TextureSize * TextureSize;
inline constexpr int TextureSlots = 8;  // 1..4 walls, 5 door, 6 floor, 7 icy floor, 8 ceiling
inline constexpr int PaletteFileSize = 768;

// Textures[slot] for slot 1..8; entry 0 is unused.
extern uint8_t* Textures[TextureSlots + 1];

void LoadPicture(const std::string& name, uint8_t* page, uint16_t x, uint16_t y);
void LoadPalette(const std::string& name);
void SetDacColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void LoadTexture(const std::string& name, int slot);

}  // namespace qvn

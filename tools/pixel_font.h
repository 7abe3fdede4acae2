// A small pixel font of our own: 5 x 7 capitals, digits and punctuation,
// with '<', '>', '^' and '_' drawn as the four arrows.
#pragma once

#include <cstdint>
#include <string_view>

namespace qvn::art {

inline constexpr int GlyphWidth = 5, GlyphHeight = 7;

// Row r (0..6) of the glyph of `c` as five bits, the leftmost pixel in bit 4.
// Characters without a glyph (lower case is shown as upper case) draw as a box.
uint8_t GlyphRow(char c, int r);

// Width in pixels of `text` drawn at `scale` with `gap` pixels between glyphs.
int TextWidth(std::string_view text, int scale = 1, int gap = 1);

}  // namespace qvn::art

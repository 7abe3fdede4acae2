// A small pixel font of our own: 5 x 7 capitals, digits and punctuation,
// with '<', '>', '^' and '_' drawn as the four arrows. Low in the tree so
// that the overlay and the tools' pictures write with the same one.
#pragma once

#include <cstdint>
#include <string_view>

namespace qvn {

inline constexpr int GlyphWidth = 5, GlyphHeight = 7;

// Row r (0..6) of the glyph of `c` as five bits, the leftmost pixel in bit 4.
// Characters without a glyph (lower case is shown as upper case) draw as a box.
uint8_t GlyphRow(char c, int r);

// Width in pixels of `text` drawn at `scale` with `gap` pixels between glyphs.
int TextWidth(std::string_view text, int scale = 1, int gap = 1);

// Calls lit(x, y) with the top left corner of every lit font pixel of `text`
// written from (x, y), each pixel `scale` wide and tall, glyphs `advance`
// apart.
template <class Lit>
void ForEachLitPixel(std::string_view text, int x, int y, int scale, int advance, Lit lit) {
  for (char c : text) {
    for (int row = 0; row < GlyphHeight; ++row) {
      const uint8_t bits = GlyphRow(c, row);
      for (int col = 0; col < GlyphWidth; ++col)
        if (bits & (1 << (GlyphWidth - 1 - col))) lit(x + col * scale, y + row * scale);
    }
    x += advance;
  }
}

}  // namespace qvn

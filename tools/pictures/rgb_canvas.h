// Drawing on RGB images for the tools' explanatory pictures: rectangles,
// lines and the 5 x 7 pixel font, all clipped to the image.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "tools/pictures/png_image.h"

namespace qvn::tool {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A palette entry as the display shows it.
inline Rgb DacRgb(DacColor c) {
  return Rgb{WidenDacLevel(c.red), WidenDacLevel(c.green), WidenDacLevel(c.blue)};
}

// `amount` of 256 of the way from `a` to `b`.
Rgb Mix(Rgb a, Rgb b, int amount);

RgbImage BlankImage(int width, int height, Rgb fill);
Rgb PixelAt(const RgbImage& image, int x, int y);
void PutPixel(RgbImage& image, int x, int y, Rgb colour);
void FillRect(RgbImage& image, const Rect& r, Rgb colour);
void OutlineRect(RgbImage& image, const Rect& r, Rgb colour);
// Every pixel of the straight line from (x0, y0) to (x1, y1), both ends
// included, that lies inside `clip`.
void DrawLine(RgbImage& image, int x0, int y0, int x1, int y1, Rgb colour, const Rect& clip);
// Diagonal stripes of `stripe` over what is there, every `period` pixels.
void Hatch(RgbImage& image, const Rect& r, Rgb stripe, int period);

// The look the tools' pictures share.
inline constexpr Rgb PictureBackground{16, 16, 20};
inline constexpr Rgb PictureInk{224, 224, 224};
inline constexpr Rgb PictureFaint{120, 120, 128};
inline constexpr int LegendRowHeight = 11;

inline constexpr int TextLineHeight = 9;
// `text` in the pixel font with its top left at (x, y); returns its width.
int DrawText(RgbImage& image, int x, int y, std::string_view text, Rgb colour, int scale = 1);

// One line of a legend at (x, y): a swatch of `colour`, with stripes of
// `stripe` over it when one is given, then `text`.
void DrawLegendEntry(RgbImage& image, int x, int y, Rgb colour, std::string_view text,
                     const Rgb* stripe = nullptr);

}  // namespace qvn::tool

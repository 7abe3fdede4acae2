#include "tools/pictures/rgb_canvas.h"

#include <algorithm>

#include "draw/line_pixels.h"
#include "draw/pixel_font.h"

namespace qvn::tool {

Rgb Mix(Rgb a, Rgb b, int amount) {
  auto mix = [amount](int from, int to) {
    return static_cast<uint8_t>(from + ((to - from) * amount) / 256);
  };
  return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

RgbImage BlankImage(int width, int height, Rgb fill) {
  RgbImage image{width, height, {}};
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    image.rgb[i] = fill.r;
    image.rgb[i + 1] = fill.g;
    image.rgb[i + 2] = fill.b;
  }
  return image;
}

Rgb PixelAt(const RgbImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return Rgb{};
  const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
  return Rgb{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

void PutPixel(RgbImage& image, int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
  image.rgb[i] = colour.r;
  image.rgb[i + 1] = colour.g;
  image.rgb[i + 2] = colour.b;
}

void FillRect(RgbImage& image, const Rect& r, Rgb colour) {
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, image.width);
  const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, image.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) PutPixel(image, x, y, colour);
}

void OutlineRect(RgbImage& image, const Rect& r, Rgb colour) {
  if (r.w <= 0 || r.h <= 0) return;
  FillRect(image, {r.x, r.y, r.w, 1}, colour);
  FillRect(image, {r.x, r.y + r.h - 1, r.w, 1}, colour);
  FillRect(image, {r.x, r.y, 1, r.h}, colour);
  FillRect(image, {r.x + r.w - 1, r.y, 1, r.h}, colour);
}

void DrawLine(RgbImage& image, int x0, int y0, int x1, int y1, Rgb colour, const Rect& clip) {
  ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) {
    if (clip.Contains(x, y)) PutPixel(image, x, y, colour);
  });
}

void Hatch(RgbImage& image, const Rect& r, Rgb stripe, int period) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if ((x + y) % period == 0) PutPixel(image, x, y, stripe);
}

int DrawText(RgbImage& image, int x, int y, std::string_view text, Rgb colour, int scale) {
  ForEachLitPixel(text, x, y, scale, (GlyphWidth + 1) * scale,
                  [&](int px, int py) { FillRect(image, {px, py, scale, scale}, colour); });
  return TextWidth(text, scale);
}

void DrawLegendEntry(RgbImage& image, int x, int y, Rgb colour, std::string_view text,
                     const Rgb* stripe) {
  const Rect swatch{x, y, 14, 8};
  FillRect(image, swatch, colour);
  if (stripe) Hatch(image, swatch, *stripe, 3);
  OutlineRect(image, swatch, PictureFaint);
  DrawText(image, x + 20, y + 1, text, PictureInk);
}

}  // namespace qvn::tool

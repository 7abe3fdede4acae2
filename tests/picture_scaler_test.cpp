// The window's picture, drawn on the processor, against the way it is
// defined: the screen enlarged by whole factors with every pixel a block,
// then sampled linearly at the centres of the output pixels.
#include "platform/window/picture_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qvn {
namespace {

uint8_t Channel(uint32_t pixel, int c) { return static_cast<uint8_t>(pixel >> (8 * c)); }

// Straight from the definition, in doubles: the enlarged picture built in
// full, then each output pixel's centre looked up with clamped edges.
std::vector<uint32_t> Reference(const std::vector<uint8_t>& screen, const uint32_t* colors,
                                const PictureLayout& l) {
  const int fx = l.scaledWidth / ScreenWidth, fy = l.scaledHeight / ScreenHeight;
  auto scaled = [&](int x, int y) {
    x = std::clamp(x, 0, l.scaledWidth - 1);
    y = std::clamp(y, 0, l.scaledHeight - 1);
    return colors[screen[(y / fy) * ScreenWidth + x / fx]];
  };
  std::vector<uint32_t> out(static_cast<size_t>(l.width) * l.height);
  for (int oy = 0; oy < l.height; ++oy)
    for (int ox = 0; ox < l.width; ++ox) {
      const double u = (ox + 0.5) * l.scaledWidth / l.width - 0.5;
      const double v = (oy + 0.5) * l.scaledHeight / l.height - 0.5;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      const double wx = u - x0, wy = v - y0;
      uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        const double top = Channel(scaled(x0, y0), c) * (1 - wx) + Channel(scaled(x0 + 1, y0), c) * wx;
        const double bottom =
            Channel(scaled(x0, y0 + 1), c) * (1 - wx) + Channel(scaled(x0 + 1, y0 + 1), c) * wx;
        pixel |= uint32_t(std::lround(top * (1 - wy) + bottom * wy)) << (8 * c);
      }
      out[static_cast<size_t>(oy) * l.width + ox] = pixel;
    }
  return out;
}

TEST(PictureScaler, MatchesTheEnlargedPictureSampledLinearlyAndIsExactWhereFactorsAreWhole) {
  std::mt19937 random(13);
  std::vector<uint8_t> screen(ScreenWidth * ScreenHeight);
  for (uint8_t& p : screen) p = static_cast<uint8_t>(random());
  uint32_t colors[256];
  for (uint32_t& c : colors) c = random();

  // Each smoothed axis rounds to whole levels once, as a graphics card's
  // filter does: 0 where the factors are whole, 2 where both axes blend.
  struct Case {
    int outputWidth, outputHeight;
    int tolerance;
  };
  const Case cases[] = {
      {960, 720, 1},  {1280, 960, 1}, {800, 800, 2}, {1920, 1080, 2},
      {320, 240, 1},  {200, 100, 2},  {1600, 1200, 0},
  };
  PictureScaler scaler;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outputWidth) + "x" + std::to_string(c.outputHeight));
    const PictureLayout l = LayoutPicture(c.outputWidth, c.outputHeight);
    // Rows wider than the picture, guarded on every side.
    const int pitchPixels = l.width + 7;
    std::vector<uint32_t> out(static_cast<size_t>(pitchPixels) * (l.height + 2), 0xDEADBEEF);
    scaler.SetLayout(l);
    scaler.Draw(screen.data(), colors, reinterpret_cast<uint8_t*>(out.data() + pitchPixels + 3),
                pitchPixels * 4);
    const std::vector<uint32_t> want = Reference(screen, colors, l);
    int worst = 0, guards = 0;
    for (int y = -1; y <= l.height; ++y)
      for (int x = -3; x < pitchPixels - 3; ++x) {
        const uint32_t got = out[static_cast<size_t>(y + 1) * pitchPixels + x + 3];
        if (y < 0 || y >= l.height || x < 0 || x >= l.width) {
          guards += got != 0xDEADBEEF;
          continue;
        }
        const uint32_t w = want[static_cast<size_t>(y) * l.width + x];
        for (int ch = 0; ch < 4; ++ch) worst = std::max(worst, std::abs(Channel(got, ch) - Channel(w, ch)));
      }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_EQ(guards, 0) << "written outside the picture";
  }
}

TEST(PictureScaler, BlendsAndExpansionAgreeWithOnePixelAtATimeAtEveryLength) {
  std::mt19937 random(7);
  uint32_t colors[256];
  for (uint32_t& c : colors) c = random();
  for (int count = 0; count <= 19; ++count) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> indices(count);
    std::vector<uint32_t> a(count), b(count), blended(count + 1, 0x12345678), expanded(count + 1, 7);
    for (int i = 0; i < count; ++i) {
      indices[i] = static_cast<uint8_t>(random());
      a[i] = random();
      b[i] = random();
    }
    ExpandPixels(indices.data(), colors, expanded.data(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(expanded[i], colors[indices[i]]);
    EXPECT_EQ(expanded[count], 7u) << "written past the end";
    for (int weight : {1, 77, 128, 255}) {
      BlendRows(a.data(), b.data(), weight, blended.data(), count);
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(blended[i], BlendPixel(a[i], b[i], weight));
        for (int ch = 0; ch < 4; ++ch) {
          const double exact = (Channel(a[i], ch) * (256.0 - weight) + Channel(b[i], ch) * weight) / 256;
          EXPECT_LE(std::abs(Channel(blended[i], ch) - exact), 0.5);
        }
      }
      EXPECT_EQ(blended[count], 0x12345678u) << "written past the end";
    }
  }
}

}  // namespace
}  // namespace qvn

namespace qvn {
namespace {

// Drawing only what changed leaves the same picture as drawing it all:
// changes of a few pixels, of a block, of the colours, and none at all, at
// sizes with whole and with blended factors across.
TEST(PictureScaler, DrawingOnlyTheChangesGivesTheWholePicture) {
  std::mt19937 random(29);
  uint32_t colors[256];
  for (uint32_t& c : colors) c = random();
  for (const auto& [w, h] : {std::pair{960, 720}, std::pair{1920, 1080}, std::pair{333, 251}}) {
    const PictureLayout layout = LayoutPicture(w, h);
    const int pitchPixels = layout.width + 5;
    std::vector<uint32_t> changes(size_t(pitchPixels) * layout.height), whole = changes;
    std::vector<uint8_t> screen(ScreenWidth * ScreenHeight);
    for (uint8_t& p : screen) p = static_cast<uint8_t>(random());
    PictureScaler incremental, full;
    incremental.SetLayout(layout);
    full.SetLayout(layout);
    for (int step = 0; step < 6; ++step) {
      if (step == 1) screen[17 * ScreenWidth + 300] ^= 1;
      if (step == 2)
        for (int y = 8; y < 191; ++y)
          for (int x = 7; x < 225; ++x) screen[y * ScreenWidth + x] = static_cast<uint8_t>(random());
      if (step == 3) colors[screen[0]] ^= 0x00FF00;
      if (step == 5) screen[ScreenWidth * ScreenHeight - 1] ^= 0x80;
      incremental.DrawChanges(screen.data(), colors, reinterpret_cast<uint8_t*>(changes.data()),
                              pitchPixels * 4);
      full.Draw(screen.data(), colors, reinterpret_cast<uint8_t*>(whole.data()), pitchPixels * 4);
      ASSERT_EQ(whole, changes) << w << " x " << h << ", step " << step;
    }
  }
}

}  // namespace
}  // namespace qvn

#include "platform/window/presentation.h"

#include <gtest/gtest.h>

namespace qvn {
namespace {

TEST(WindowPresentation, PictureIsTheLargestCentred4By3AndWholeFactorsFitInsideIt) {
  struct Case {
    int outputWidth, outputHeight;
    PictureLayout expected;
  };
  const Case cases[] = {
      // The default window: three times across, three times down, then the
      // rows stretched smoothly from 600 to 720.
      {960, 720, {0, 0, 960, 720, 960, 600}},
      // Too wide: bars left and right.
      {1280, 720, {160, 0, 960, 720, 960, 600}},
      // Too tall: bars above and below; factors differ across and down.
      {800, 800, {0, 100, 800, 600, 640, 600}},
      // A picture whose 1.2 stretch comes out whole needs no smoothing.
      {1600, 1200, {0, 0, 1600, 1200, 1600, 1200}},
      {1920, 1080, {240, 0, 1440, 1080, 1280, 1000}},
      {1920, 1200, {160, 0, 1600, 1200, 1600, 1200}},
      // Smaller than the screen itself: never below one whole copy.
      {320, 240, {0, 0, 320, 240, 320, 200}},
      {200, 100, {33, 0, 133, 100, 320, 200}},
      // A window with nothing in it still gets a picture to draw into.
      {0, 0, {0, 0, 1, 1, 320, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outputWidth) + "x" + std::to_string(c.outputHeight));
    const PictureLayout l = LayoutPicture(c.outputWidth, c.outputHeight);
    const PictureLayout& e = c.expected;
    EXPECT_EQ(l.x, e.x);
    EXPECT_EQ(l.y, e.y);
    EXPECT_EQ(l.width, e.width);
    EXPECT_EQ(l.height, e.height);
    EXPECT_EQ(l.scaledWidth, e.scaledWidth);
    EXPECT_EQ(l.scaledHeight, e.scaledHeight);
  }
}

TEST(WindowPresentation, SixBitLevelsWidenToTheFullRange) {
  struct Case {
    DacColor color;
    uint32_t argb;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0xFF000000u},
      {{63, 63, 63}, 0xFFFFFFFFu},
      {{63, 0, 0}, 0xFFFF0000u},
      {{0, 63, 0}, 0xFF00FF00u},
      {{0, 0, 63}, 0xFF0000FFu},
      // The top two bits repeat in the low ones: 1 -> 4, 16 -> 65, 32 -> 130, 48 -> 195.
      {{1, 2, 3}, 0xFF04080Cu},
      {{16, 32, 48}, 0xFF4182C3u},
      {{31, 47, 15}, 0xFF7DBE3Cu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.color.red) << "," << int(c.color.green) << ","
                                    << int(c.color.blue));
    EXPECT_EQ(WidenedColor(c.color), c.argb);
  }
}

}  // namespace
}  // namespace qvn

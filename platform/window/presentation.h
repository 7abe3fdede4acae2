// Where and how big the 320 x 200 picture is drawn in a window, and the
// colours it is drawn in; kept apart from SDL so that it can be checked
// without a display.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qvn {

// The original display showed 320 x 200 pixels on a 4:3 screen, each pixel
// 1.2 times as tall as wide.
inline constexpr int AspectWidth = 4;
inline constexpr int AspectHeight = 3;
inline constexpr int DefaultWindowWidth = 960;
inline constexpr int DefaultWindowHeight = 720;

struct PictureLayout {
  // The 4:3 picture, centred in the output, in output pixels.
  int x, y, width, height;
  // The crisp intermediate: the screen enlarged by whole factors, as large as
  // fits in the picture, from which smooth scaling makes up the rest.
  int scaledWidth, scaledHeight;
};

PictureLayout LayoutPicture(int outputWidth, int outputHeight);

// A colour register as 0xAARRGGBB: 6-bit levels widened so that 0 stays 0
// and 63 becomes 255.
uint32_t WidenedColor(DacColor color);

}  // namespace qvn

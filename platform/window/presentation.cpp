#include "platform/window/presentation.h"

#include <algorithm>

namespace qvn {

PictureLayout LayoutPicture(int outputWidth, int outputHeight) {
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  PictureLayout l{};
  // Letterboxed or pillarboxed, whichever leaves the larger picture.
  if (static_cast<int64_t>(outputWidth) * AspectHeight >=
      static_cast<int64_t>(outputHeight) * AspectWidth) {
    l.height = outputHeight;
    l.width = std::max(1, outputHeight * AspectWidth / AspectHeight);
  } else {
    l.width = outputWidth;
    l.height = std::max(1, outputWidth * AspectHeight / AspectWidth);
  }
  l.x = (outputWidth - l.width) / 2;
  l.y = (outputHeight - l.height) / 2;
  // Separate factors: where the 1.2 stretch happens to come out whole (a
  // picture 1200 rows tall), the rows need no smoothing at all.
  l.scaledWidth = ScreenWidth * std::max(1, l.width / ScreenWidth);
  l.scaledHeight = ScreenHeight * std::max(1, l.height / ScreenHeight);
  return l;
}

uint32_t WidenedColor(DacColor color) {
  return 0xFF000000u | uint32_t{WidenDacLevel(color.red)} << 16 |
         uint32_t{WidenDacLevel(color.green)} << 8 | WidenDacLevel(color.blue);
}

}  // namespace qvn

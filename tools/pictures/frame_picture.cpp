/*
 * Gathers the platform's 256 colour registers into one 768-byte table, three bytes a register,
 * then converts the whole page through it.
 */
#include "tools/pictures/frame_picture.h"

namespace qvn::tool {

RgbImage PageThroughColourRegisters(const uint8_t* page, const Platform& platform) {
  uint8_t dac[768];
  for (int i = 0; i < 256; ++i) {
    const DacColor colour = platform.Dac(static_cast<uint8_t>(i));
    dac[3 * i] = colour.red;
    dac[3 * i + 1] = colour.green;
    dac[3 * i + 2] = colour.blue;
  }
  return IndexedToRgb(page, ScreenWidth, ScreenHeight, dac);
}

}  // namespace qvn::tool

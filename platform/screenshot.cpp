/*
 * Encodes video memory as an indexed PNG with the colour registers as its palette, and names the
 * file.
 */
#include "platform/screenshot.h"

#include <cstdio>

#include "png/indexed_png.h"

namespace qvn {

std::vector<uint8_t> ScreenPng(const uint8_t* videoMemory, const std::array<DacColor, 256>& dac) {
  uint8_t palette[768];
  for (int i = 0; i < 256; ++i) {
    // Three bytes a colour, red first: register 255 fills bytes 765 to 767, the last of the 768.
    palette[3 * i] = WidenDacLevel(dac[i].red);
    palette[3 * i + 1] = WidenDacLevel(dac[i].green);
    palette[3 * i + 2] = WidenDacLevel(dac[i].blue);
  }
  return EncodeIndexedPng(videoMemory, ScreenWidth, ScreenHeight, palette);
}

std::string ScreenshotName(uint32_t frame, int attempt) {
  char name[48];
  if (attempt <= 1) std::snprintf(name, sizeof name, "qvntut8-%06u.png", static_cast<unsigned>(frame));
  else std::snprintf(name, sizeof name, "qvntut8-%06u-%d.png", static_cast<unsigned>(frame), attempt);
  return name;
}

}  // namespace qvn

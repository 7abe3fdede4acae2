#include "world/framebuffer.h"

#include <cstring>

namespace qvn {

uint8_t* FrameBuffer = nullptr;

void ClearBuffer(uint8_t colour, uint8_t* page) { std::memset(page, colour, PageSize); }

uint8_t GetPixel(uint16_t x, uint16_t y, const uint8_t* page) {
  // Outside the page there is nothing to read; colour 0 stands in.
  if (x >= PageWidth || y >= PageSize / PageWidth) return 0;
  return page[y * PageWidth + x];
}

void CopyBuffer(const uint8_t* source, uint8_t* destination) {
  std::memcpy(destination, source, PageSize);
}

}  // namespace qvn

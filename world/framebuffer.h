// The off-screen page every frame is composed in, and its three operations.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qvn {

// The page has the layout of video memory, so that presenting is one copy.
inline constexpr int PageSize = VideoMemorySize;
inline constexpr int PageWidth = ScreenWidth;

// Columns 7..224 and rows 8..190 show the view; row 100 is the horizon.
struct ViewWindowRect {
  int left, right, top, bottom;
};
inline constexpr ViewWindowRect ViewWindow{7, 224, 8, 190};
inline constexpr int HorizonRow = 100;

extern uint8_t* FrameBuffer;

void ClearBuffer(uint8_t colour, uint8_t* page);
uint8_t GetPixel(uint16_t x, uint16_t y, const uint8_t* page);
void CopyBuffer(const uint8_t* source, uint8_t* destination);

}  // namespace qvn

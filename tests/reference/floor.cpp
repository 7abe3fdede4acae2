#include "tests/reference/floor.h"

#include <cstring>

#include "tests/reference/viewcast.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/framebuffer.h"
#include "world/pictures.h"

namespace qvn::reference {

namespace {

// Floor row r and ceiling row 200 - r are at the same distance. Starting the
// band at row 192 puts its first ceiling row at 8, the window's top; the floor
// rows below 190 (the window's bottom) are skipped, so the band draws every
// row of the window and row 191 below it stays the background.
constexpr int BandBottom = 2 * HorizonRow - ViewWindow.top;  // 192
constexpr int MirrorSum = 2 * HorizonRow;                    // 200

}  // namespace

void DrawFloorCeiling(int16_t x, int16_t y, int16_t angle) {
  int a = angle - Angle30;
  if (a < 0) a += Angle360;
  const uint8_t floorSlot = FloorTexture;  // once per frame: a frame never mixes two floors
  if (floorSlot < 1 || floorSlot > TextureSlotCount) return;
  const uint8_t* floorTex = Textures[floorSlot];
  const uint8_t* ceilTex = Textures[CeilingSlot];
  if (!floorTex || !ceilTex || a < 0 || a > Angle360) return;

  const uint32_t x32 = static_cast<uint32_t>(int32_t(x));
  const uint32_t y32 = static_cast<uint32_t>(int32_t(y));
  for (int c = 0; c < ViewColumns; ++c) {
    const uint32_t s = static_cast<uint32_t>(FloorSinusTable[a]);
    const uint32_t co = static_cast<uint32_t>(FloorCosinusTable[a]);
    const uint32_t k = static_cast<uint32_t>(FloorInvCosTable[c]);
    int top = HorizonRow + ColumnHits[c].Height / 2;
    if (top < HorizonRow) top = HorizonRow;  // heights are at least 1

    uint8_t* floorPixel = FrameBuffer + BandBottom * PageWidth + ViewWindow.left + c;
    uint8_t* ceilPixel = FrameBuffer + (MirrorSum - BandBottom) * PageWidth + ViewWindow.left + c;
    for (int r = BandBottom; r >= top; --r) {
      // Unsigned products keep their low 32 bits; the shifts fill with zeros.
      const uint32_t dist = (static_cast<uint32_t>(FloorRowTable[r]) * k) >> 10;
      const uint32_t wy = y32 + ((dist * s) >> 20);
      const uint32_t wx = x32 + ((dist * co) >> 20);
      const uint32_t offset = (wy & 63) * 256 + (wx & 63) * 2;
      if (r <= ViewWindow.bottom) *floorPixel = floorTex[offset];
      *ceilPixel = ceilTex[offset];
      floorPixel -= PageWidth;
      ceilPixel += PageWidth;
    }
    ++a;
    if (a > Angle360) a -= Angle360;
  }
}

void FillFloorCeilingFlat() {
  auto fill = [](int firstRow, int lastRow, uint8_t colour) {
    const uint16_t pair = static_cast<uint16_t>(colour | (colour << 8));
    for (int row = firstRow; row <= lastRow; ++row) {
      uint8_t* p = FrameBuffer + row * PageWidth + ViewWindow.left;
      for (int i = 0; i < (ViewWindow.right - ViewWindow.left + 1) / 2; ++i)
        std::memcpy(p + 2 * i, &pair, 2);
    }
  };
  fill(ViewWindow.top, HorizonRow - 1, FlatCeilingColour);
  fill(HorizonRow, ViewWindow.bottom, FlatFloorColour);
}

}  // namespace qvn::reference

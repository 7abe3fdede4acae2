#include "render/walls.h"

#include <bit>
#include <cstring>

#include "raycast/viewcast.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

namespace qvn {

namespace {

// Column c's texture, or null where its ray met no wall or its height draws
// nothing: such a column keeps the floor and ceiling drawn before.
const uint8_t* TextureOf(const ColumnHit& hit) {
  if (hit.HitCode < 1 || hit.HitCode > MaxCellCode || hit.Height < 1) return nullptr;
  return Textures[hit.HitCode];
}

uint8_t* FirstPixel(const WallSlice& slice, int c) {
  return FrameBuffer + slice.row * PageWidth + ViewWindow.left + c;
}

void DrawColumn(int c, const uint8_t* texture) {
  const WallSlice slice = SliceOfHeight(ColumnHits[c].Height);
  const uint16_t step = slice.step;  // 8.8 texture rows per screen row
  const int rows = slice.rows;
  const uint8_t* texels = texture + DrawnTexColumn(ColumnHits[c].TexColumn);
  uint8_t* pixel = FirstPixel(slice, c);
  uint8_t* const end = pixel + rows * PageWidth;
  uint8_t* const fourEnd = pixel + rows / 4 * 4 * PageWidth;
  // The 16-bit position's wrap-around, kept in a wider count: its texture
  // row is bits 8..15.
  uint32_t at = slice.position;
  auto texel = [&](uint32_t position) { return texels[((position >> 8) & 0xFF) * TextureSize]; };
  // Four rows a turn: one test and one move of the pointer for four pixels.
  // Natively the four rows' positions are formed side by side; wasm's engine
  // keeps every value in a register only when the position moves on row by
  // row (13% slower natively on tall walls, 6% faster built for wasm).
  for (; pixel != fourEnd; pixel += 4 * PageWidth) {
#if defined(__wasm__)
    for (int i = 0; i < 4; ++i, at += step) pixel[i * PageWidth] = texel(at);
#else
    pixel[0] = texel(at);
    pixel[PageWidth] = texel(at + step);
    pixel[2 * PageWidth] = texel(at + 2u * step);
    pixel[3 * PageWidth] = texel(at + 3u * step);
    at += 4u * step;
#endif
  }
  for (; pixel != end; pixel += PageWidth, at += step) *pixel = texel(at);
}

// Columns c and c + 1 of one height and one texture have the same slice and
// differ only in their texture column: each row's two pixels go to the page
// in one 16-bit store, low byte first as on x86 and wasm.
void DrawColumnPair(int c, const uint8_t* texture) {
  static_assert(std::endian::native == std::endian::little);
  const WallSlice slice = SliceOfHeight(ColumnHits[c].Height);
  const uint16_t step = slice.step;
  const int rows = slice.rows;
  const uint8_t* left = texture + DrawnTexColumn(ColumnHits[c].TexColumn);
  const uint8_t* right = texture + DrawnTexColumn(ColumnHits[c + 1].TexColumn);
  uint8_t* pixel = FirstPixel(slice, c);
  uint8_t* const end = pixel + rows * PageWidth;
  uint8_t* const fourEnd = pixel + rows / 4 * 4 * PageWidth;
  uint32_t at = slice.position;
  auto next = [&] {
    const int offset = ((at >> 8) & 0xFF) * TextureSize;
    at += step;
    return static_cast<uint16_t>(left[offset] | right[offset] << 8);
  };
  auto put = [](uint8_t* p, uint16_t word) { std::memcpy(p, &word, sizeof word); };
  for (; pixel != fourEnd; pixel += 4 * PageWidth) {
    put(pixel, next());
    put(pixel + PageWidth, next());
    put(pixel + 2 * PageWidth, next());
    put(pixel + 3 * PageWidth, next());
  }
  for (; pixel != end; pixel += PageWidth) put(pixel, next());
}

}  // namespace

void DrawWallsColumnByColumn() {
  for (int c = 0; c < ViewColumns; ++c)
    if (const uint8_t* texture = TextureOf(ColumnHits[c])) DrawColumn(c, texture);
}

void DrawWalls() {
  // Pairs start at column 1, so that on the page (the window starts at
  // x = 7) each pair's word starts on an even address and no store straddles
  // two lines of the cache.
  static_assert((ViewWindow.left + 1) % 2 == 0 && ViewColumns % 2 == 0);
  auto alone = [](int c) {
    if (const uint8_t* texture = TextureOf(ColumnHits[c])) DrawColumn(c, texture);
  };
  alone(0);
  for (int c = 1; c + 1 < ViewColumns; c += 2) {
    const uint8_t* texture = TextureOf(ColumnHits[c]);
    if (texture && ColumnHits[c + 1].Height == ColumnHits[c].Height && TextureOf(ColumnHits[c + 1]) == texture) {
      DrawColumnPair(c, texture);
    } else {
      if (texture) DrawColumn(c, texture);
      alone(c + 1);
    }
  }
  alone(ViewColumns - 1);
}

}  // namespace qvn

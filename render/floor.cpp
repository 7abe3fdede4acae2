#include "render/floor.h"

#include <cstring>

#include "platform/sse2.h"
#include "raycast/viewcast.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/framebuffer.h"
#include "world/pictures.h"

namespace qvn {

namespace {

// Floor row r and ceiling row 200 - r are at the same distance. Starting the
// band at row 192 puts its first ceiling row at 8, the window's top; the floor
// rows below 190 (the window's bottom) are skipped, so the band draws every
// row of the window and row 191 below it stays the background.
constexpr int BandBottom = 2 * HorizonRow - ViewWindow.top;  // 192
constexpr int MirrorSum = 2 * HorizonRow;                    // 200

// One column of the band: what its rows need besides the row.
struct FloorColumn {
  uint32_t s, co, k;  // FloorSinusTable and FloorCosinusTable of the ray, FloorInvCosTable
  uint32_t x, y;      // the viewpoint as 32-bit values
  const uint8_t* floorTex;
  const uint8_t* ceilTex;
  uint8_t* floorAt192;  // the floor pixel of row 192 (not in the window: never written)
  uint8_t* ceilAt8;     // its ceiling partner, row 8
};

// Rows `from` down to `to` of the column, one at a time, exactly as written
// down: unsigned products keep their low 32 bits, the shifts fill with zeros.
void RowsOneByOne(const FloorColumn& col, int from, int to) {
  uint8_t* floorPixel = col.floorAt192 - (BandBottom - from) * PageWidth;
  uint8_t* ceilPixel = col.ceilAt8 + (BandBottom - from) * PageWidth;
  for (int r = from; r >= to; --r) {
    const uint32_t dist = (static_cast<uint32_t>(FloorRowTable[r]) * col.k) >> 10;
    const uint32_t wy = col.y + ((dist * col.s) >> 20);
    const uint32_t wx = col.x + ((dist * col.co) >> 20);
    const uint32_t offset = (wy & 63) * 256 + (wx & 63) * 2;
    if (r <= ViewWindow.bottom) *floorPixel = col.floorTex[offset];
    *ceilPixel = col.ceilTex[offset];
    floorPixel -= PageWidth;
    ceilPixel += PageWidth;
  }
}

// Bounds of the columns' band and the fast path's rows.
int TopRow(int c) {
  const int top = HorizonRow + ColumnHits[c].Height / 2;
  return top < HorizonRow ? HorizonRow : top;  // heights are at least 1
}

template <class Rows>
void EachColumn(int16_t x, int16_t y, int16_t angle, Rows rows) {
  int a = angle - Angle30;
  if (a < 0) a += Angle360;
  const uint8_t floorSlot = FloorTexture;  // once per frame: a frame never mixes two floors
  if (floorSlot < 1 || floorSlot > TextureSlotCount) return;
  FloorColumn col{};
  col.floorTex = Textures[floorSlot];
  col.ceilTex = Textures[CeilingSlot];
  if (!col.floorTex || !col.ceilTex || a < 0 || a > Angle360) return;
  col.x = static_cast<uint32_t>(int32_t(x));
  col.y = static_cast<uint32_t>(int32_t(y));
  for (int c = 0; c < ViewColumns; ++c) {
    col.s = static_cast<uint32_t>(FloorSinusTable[a]);
    col.co = static_cast<uint32_t>(FloorCosinusTable[a]);
    col.k = static_cast<uint32_t>(FloorInvCosTable[c]);
    col.floorAt192 = FrameBuffer + BandBottom * PageWidth + ViewWindow.left + c;
    col.ceilAt8 = FrameBuffer + (MirrorSum - BandBottom) * PageWidth + ViewWindow.left + c;
    rows(col, TopRow(c));
    ++a;
    if (a > Angle360) a -= Angle360;
  }
}

#if QVN_SSE2 || QVN_SIMD128

// Below row 102 the row's product FloorRowTable[r] * k can exceed 32 bits
// (row 101), and row 100 is where floor and ceiling share a pixel: those are
// left to RowsOneByOne.
constexpr int FirstPlainRow = 102;

// The texels of offsets o0..o3 at rows r .. r - 3 (floorPixel at row r) and
// their ceiling partners; both pointers move on by the four rows.
void PutFourRows(const FloorColumn& col, uint8_t*& floorPixel, uint8_t*& ceilPixel, int o0, int o1, int o2,
                 int o3) {
  floorPixel[0] = col.floorTex[o0];
  ceilPixel[0] = col.ceilTex[o0];
  floorPixel[-PageWidth] = col.floorTex[o1];
  ceilPixel[PageWidth] = col.ceilTex[o1];
  floorPixel[-2 * PageWidth] = col.floorTex[o2];
  ceilPixel[2 * PageWidth] = col.ceilTex[o2];
  floorPixel[-3 * PageWidth] = col.floorTex[o3];
  ceilPixel[3 * PageWidth] = col.ceilTex[o3];
  floorPixel -= 4 * PageWidth;
  ceilPixel += 4 * PageWidth;
}

// Four rows at once, r, r - 1, r - 2, r - 3, all of them floor rows of the
// window at 102 or more. Their products FloorRowTable[r] * k stay below 2^32
// (a test checks it for every row and column), so the 64-bit products of
// _mm_mul_epu32 hold them whole. Of dist * s only bits 20..25 matter, and the
// low 32 bits of the 64-bit product are those of the 32-bit one. For the
// offset, ((w >> 20) + y) mod 64 shifted left by 8 is ((w >> 12) + 256 * y)
// masked with 0x3F00, as the bits that w >> 12 has below bit 8 cannot carry
// into it; likewise ((w >> 19) + 2 * x) masked with 0x7E for the column.
#if QVN_SSE2
void RowsFourAtOnce(const FloorColumn& col, int from, int to) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(col.k));
  const __m128i s = _mm_set1_epi32(static_cast<int>(col.s));
  const __m128i co = _mm_set1_epi32(static_cast<int>(col.co));
  const __m128i y256 = _mm_set1_epi32(static_cast<int>(col.y << 8));
  const __m128i x2 = _mm_set1_epi32(static_cast<int>(col.x << 1));
  const __m128i rowMask = _mm_set1_epi32(0x3F00);
  const __m128i columnMask = _mm_set1_epi32(0x7E);
  auto low32 = [](__m128i lanes02, __m128i lanes13) {
    // The low halves of the four 64-bit products: rows r-3, r-1, r-2, r.
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(lanes02), _mm_castsi128_ps(lanes13), _MM_SHUFFLE(2, 0, 2, 0)));
  };
  uint8_t* floorPixel = col.floorAt192 - (BandBottom - from) * PageWidth;
  uint8_t* ceilPixel = col.ceilAt8 + (BandBottom - from) * PageWidth;
  for (int r = from; r - 3 >= to; r -= 4) {
    // Lanes 0..3: rows r-3 .. r.
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&FloorRowTable[r - 3]));
    const __m128i dist02 = _mm_srli_epi64(_mm_mul_epu32(f, k), 10);                       // r-3, r-1
    const __m128i dist13 = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(f, 32), k), 10);  // r-2, r
    const __m128i wy = low32(_mm_mul_epu32(dist02, s), _mm_mul_epu32(dist13, s));
    const __m128i wx = low32(_mm_mul_epu32(dist02, co), _mm_mul_epu32(dist13, co));
    const __m128i offsets = _mm_or_si128(
        _mm_and_si128(_mm_add_epi32(_mm_srli_epi32(wy, 12), y256), rowMask),
        _mm_and_si128(_mm_add_epi32(_mm_srli_epi32(wx, 19), x2), columnMask));
    // Offsets are below 2^14: the low word of each lane is the whole offset.
    const int o3 = _mm_extract_epi16(offsets, 0), o1 = _mm_extract_epi16(offsets, 2);
    const int o2 = _mm_extract_epi16(offsets, 4), o0 = _mm_extract_epi16(offsets, 6);
    PutFourRows(col, floorPixel, ceilPixel, o0, o1, o2, o3);
  }
}
#else
// The same on wasm SIMD128, which has the low 32 bits of 32-bit products
// (i32x4.mul) and the whole 64-bit ones (extmul): lanes 0..3 are rows
// r-3 .. r throughout.
void RowsFourAtOnce(const FloorColumn& col, int from, int to) {
  const v128_t k = wasm_i32x4_splat(static_cast<int>(col.k));
  const v128_t s = wasm_i32x4_splat(static_cast<int>(col.s));
  const v128_t co = wasm_i32x4_splat(static_cast<int>(col.co));
  const v128_t y256 = wasm_i32x4_splat(static_cast<int>(col.y << 8));
  const v128_t x2 = wasm_i32x4_splat(static_cast<int>(col.x << 1));
  const v128_t rowMask = wasm_i32x4_splat(0x3F00);
  const v128_t columnMask = wasm_i32x4_splat(0x7E);
  uint8_t* floorPixel = col.floorAt192 - (BandBottom - from) * PageWidth;
  uint8_t* ceilPixel = col.ceilAt8 + (BandBottom - from) * PageWidth;
  for (int r = from; r - 3 >= to; r -= 4) {
    const v128_t f = wasm_v128_load(&FloorRowTable[r - 3]);
    const v128_t lo = wasm_u64x2_shr(wasm_u64x2_extmul_low_u32x4(f, k), 10);   // r-3, r-2
    const v128_t hi = wasm_u64x2_shr(wasm_u64x2_extmul_high_u32x4(f, k), 10);  // r-1, r
    const v128_t dist = wasm_i32x4_shuffle(lo, hi, 0, 2, 4, 6);
    const v128_t wy = wasm_i32x4_mul(dist, s), wx = wasm_i32x4_mul(dist, co);
    const v128_t offsets =
        wasm_v128_or(wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(wy, 12), y256), rowMask),
                     wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(wx, 19), x2), columnMask));
    const int o3 = wasm_i32x4_extract_lane(offsets, 0), o2 = wasm_i32x4_extract_lane(offsets, 1);
    const int o1 = wasm_i32x4_extract_lane(offsets, 2), o0 = wasm_i32x4_extract_lane(offsets, 3);
    PutFourRows(col, floorPixel, ceilPixel, o0, o1, o2, o3);
  }
}
#endif

void FastRows(const FloorColumn& col, int top) {
  // Rows 192 and 191 have only their ceiling partners in the window.
  const int fastTop = top > FirstPlainRow ? top : FirstPlainRow;
  const int below = ViewWindow.bottom + 1;
  if (top > BandBottom) return;  // the wall fills the column
  if (top > below) {
    RowsOneByOne(col, BandBottom, top);
    return;
  }
  RowsOneByOne(col, BandBottom, below);
  const int fourRows = (ViewWindow.bottom - fastTop + 1) / 4 * 4;
  const int fourTo = ViewWindow.bottom - fourRows + 1;
  RowsFourAtOnce(col, ViewWindow.bottom, fourTo);
  RowsOneByOne(col, fourTo - 1, top);
}

#endif

}  // namespace

void DrawFloorCeilingPortable(int16_t x, int16_t y, int16_t angle) {
  EachColumn(x, y, angle, [](const FloorColumn& col, int top) { RowsOneByOne(col, BandBottom, top); });
}

void DrawFloorCeiling(int16_t x, int16_t y, int16_t angle) {
#if QVN_SSE2 || QVN_SIMD128
  EachColumn(x, y, angle, [](const FloorColumn& col, int top) { FastRows(col, top); });
#else
  DrawFloorCeilingPortable(x, y, angle);
#endif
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

}  // namespace qvn

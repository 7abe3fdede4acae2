#include "render/floor.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <type_traits>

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

// What every column of a frame shares; columns are made from it one by one.
struct FloorFrame {
  int firstAngle;  // the ray angle of column 0
  FloorColumn common;
};

// False when the frame draws no floor: no floor texture or a viewing angle
// outside the table.
bool BeginFloorFrame(int16_t x, int16_t y, int16_t angle, FloorFrame& f) {
  int a = angle - Angle30;
  if (a < 0) a += Angle360;
  const uint8_t floorSlot = FloorTexture;  // once per frame: a frame never mixes two floors
  if (floorSlot < 1 || floorSlot > TextureSlotCount) return false;
  f.common = FloorColumn{};
  f.common.floorTex = Textures[floorSlot];
  f.common.ceilTex = Textures[CeilingSlot];
  if (!f.common.floorTex || !f.common.ceilTex || a < 0 || a > Angle360) return false;
  f.common.x = static_cast<uint32_t>(int32_t(x));
  f.common.y = static_cast<uint32_t>(int32_t(y));
  f.firstAngle = a;
  return true;
}

// Column c's ray follows the view cast's angles, wrapping past 360 degrees
// once at most (a frame spans 60).
[[gnu::always_inline]] inline FloorColumn ColumnOf(const FloorFrame& f, int c) {
  int a = f.firstAngle + c;
  if (a > Angle360) a -= Angle360;
  FloorColumn col = f.common;
  col.s = static_cast<uint32_t>(FloorSinusTable[a]);
  col.co = static_cast<uint32_t>(FloorCosinusTable[a]);
  col.k = static_cast<uint32_t>(FloorInvCosTable[c]);
  col.floorAt192 = FrameBuffer + BandBottom * PageWidth + ViewWindow.left + c;
  col.ceilAt8 = FrameBuffer + (MirrorSum - BandBottom) * PageWidth + ViewWindow.left + c;
  return col;
}

#if QVN_SSE2 || QVN_SIMD128

// The distance of every band row in every column, (FloorRowTable[r] *
// FloorInvCosTable[c]) >> 10 with the product's low 32 bits as the rows one
// by one take it, from the horizon (row 100) down: the products are the same
// in every frame, and a look-up is cheaper than the two products per row
// that 32-bit lanes need for a product of up to 64 bits. Remade whenever the
// two tables it comes from are not what it was made from.
constexpr int DistanceRows = 96;  // rows 100..195: whole vectors past row 192
struct BandDistances {
  int32_t rows[BandBottom - HorizonRow + 1];
  int32_t columns[ViewColumns];
  alignas(16) uint32_t of[ViewColumns][DistanceRows];
  bool made;
};

const BandDistances& CurrentBandDistances() {
  static BandDistances d;
  const int32_t* rows = &FloorRowTable[HorizonRow];
  if (d.made && std::memcmp(d.rows, rows, sizeof d.rows) == 0 &&
      std::memcmp(d.columns, FloorInvCosTable, sizeof d.columns) == 0)
    return d;
  std::memcpy(d.rows, rows, sizeof d.rows);
  std::memcpy(d.columns, FloorInvCosTable, sizeof d.columns);
  for (int c = 0; c < ViewColumns; ++c)
    for (int i = 0; i < DistanceRows; ++i) {
      const uint32_t f = i < int(std::size(d.rows)) ? static_cast<uint32_t>(d.rows[i]) : 0;
      d.of[c][i] = (f * static_cast<uint32_t>(d.columns[c])) >> 10;
    }
  d.made = true;
  return d;
}

// Four rows at once, r - 3 .. r, all of them floor rows of the window. Of
// dist * s only bits 20..25 matter, and the low 32 bits of a 64-bit product
// are those of the 32-bit one. For the offset, ((w >> 20) + y) mod 64
// shifted left by 8 is ((w >> 12) + 256 * y) masked with 0x3F00, as the bits
// that w >> 12 has below bit 8 cannot carry into it; likewise ((w >> 19) +
// 2 * x) masked with 0x7E for the column.
#if QVN_SSE2
using Vec = __m128i;
Vec Splat(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
#else
using Vec = v128_t;
Vec Splat(uint32_t v) { return wasm_i32x4_splat(static_cast<int>(v)); }
#endif

#if QVN_SIMD128
// wasm's loads take one address and a constant, so an offset into a texture
// costs an add of its own for every texel. The lanes add the floor texture's
// address instead, one add for four rows, and give out the floor texels'
// addresses; the ceiling's texel lies a fixed distance from the floor's.
// wasm's addresses are 32-bit offsets into one memory, and the distance wraps
// as they do.
static_assert(sizeof(uintptr_t) == sizeof(uint32_t));
uint32_t AddressOf(const uint8_t* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
uint8_t ByteAt(uint32_t address) { return *reinterpret_cast<const uint8_t*>(uintptr_t{address}); }

struct Texels {
  explicit Texels(const FloorColumn& col) : ceilFromFloor(AddressOf(col.ceilTex) - AddressOf(col.floorTex)) {}
  uint8_t Floor(int at) const { return ByteAt(static_cast<uint32_t>(at)); }
  uint8_t Ceil(int at) const { return ByteAt(static_cast<uint32_t>(at) + ceilFromFloor); }
  uint32_t ceilFromFloor;
};
#else
struct Texels {
  explicit Texels(const FloorColumn& col) : floorTex(col.floorTex), ceilTex(col.ceilTex) {}
  uint8_t Floor(int offset) const { return floorTex[offset]; }
  uint8_t Ceil(int offset) const { return ceilTex[offset]; }
  const uint8_t* floorTex;
  const uint8_t* ceilTex;
};
#endif

// A column's multipliers and viewpoint terms in every lane, and its row
// distances from the horizon down; on wasm also the floor texture's address.
struct ColumnLanes {
  Vec s, co, y256, x2;
#if QVN_SIMD128
  Vec floorTex;
#endif
  const uint32_t* distances;
};

ColumnLanes LanesOf(const FloorColumn& col, const BandDistances& d, int c) {
  ColumnLanes l;
  l.s = Splat(col.s), l.co = Splat(col.co), l.y256 = Splat(col.y << 8), l.x2 = Splat(col.x << 1);
#if QVN_SIMD128
  l.floorTex = Splat(AddressOf(col.floorTex));
#endif
  l.distances = d.of[c];
  return l;
}

// The texel offsets of rows r, r - 1, r - 2, r - 3, in that order (on wasm
// the floor texels' addresses), as Texels reads them.
struct FourOffsets {
  int row[4];
};

#if QVN_SSE2
[[gnu::always_inline]] inline FourOffsets OffsetsOfFourRows(const ColumnLanes& l, int r) {
  auto low32 = [](__m128i lanes02, __m128i lanes13) {
    // The low halves of the four 64-bit products: rows r-3, r-1, r-2, r.
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(lanes02), _mm_castsi128_ps(lanes13), _MM_SHUFFLE(2, 0, 2, 0)));
  };
  // Lanes 0..3: rows r-3 .. r; the products take lanes 0 and 2.
  const __m128i dist = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l.distances + (r - 3 - HorizonRow)));
  const __m128i dist13 = _mm_srli_epi64(dist, 32);  // r-2, r
  const __m128i wy = low32(_mm_mul_epu32(dist, l.s), _mm_mul_epu32(dist13, l.s));
  const __m128i wx = low32(_mm_mul_epu32(dist, l.co), _mm_mul_epu32(dist13, l.co));
  const __m128i offsets =
      _mm_or_si128(_mm_and_si128(_mm_add_epi32(_mm_srli_epi32(wy, 12), l.y256), _mm_set1_epi32(0x3F00)),
                   _mm_and_si128(_mm_add_epi32(_mm_srli_epi32(wx, 19), l.x2), _mm_set1_epi32(0x7E)));
  // Offsets are below 2^14: the low word of each lane is the whole offset.
  return {{_mm_extract_epi16(offsets, 6), _mm_extract_epi16(offsets, 2), _mm_extract_epi16(offsets, 4),
           _mm_extract_epi16(offsets, 0)}};
}
#else
// wasm SIMD128 has the low 32 bits of 32-bit products (i32x4.mul): lanes
// 0..3 are rows r-3 .. r throughout.
[[gnu::always_inline]] inline FourOffsets OffsetsOfFourRows(const ColumnLanes& l, int r) {
  const v128_t dist = wasm_v128_load(l.distances + (r - 3 - HorizonRow));
  const v128_t wy = wasm_i32x4_mul(dist, l.s), wx = wasm_i32x4_mul(dist, l.co);
  const v128_t offsets =
      wasm_v128_or(wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(wy, 12), l.y256), wasm_i32x4_splat(0x3F00)),
                   wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(wx, 19), l.x2), wasm_i32x4_splat(0x7E)));
  const v128_t floorAt = wasm_i32x4_add(offsets, l.floorTex);  // the floor texels' addresses
  return {{wasm_i32x4_extract_lane(floorAt, 3), wasm_i32x4_extract_lane(floorAt, 2),
           wasm_i32x4_extract_lane(floorAt, 1), wasm_i32x4_extract_lane(floorAt, 0)}};
}
#endif

// The lowest top whose band has four rows in the window.
constexpr int FourRowsTop = ViewWindow.bottom - 3;

// Rows `from` down to `top` four at a time, by draw(r, floorTop, ceilPixel,
// 0), which draws rows r .. r - 3 from the floor pixel of row r - 3 (the
// highest of the four on the page) and the ceiling pixel of row r: every
// store's offset from them is positive, as wasm's loads and stores take only
// unsigned constant offsets and a negative one costs an add of its own. Rows
// are drawn again, with the same bytes, where their count is not a multiple
// of four: the second turn overlaps the first; and fewer than four rows are
// one turn ending at `top`, reaching up into rows drawn before (top + 3 lies
// in the window).
template <class Draw>
[[gnu::always_inline]] inline void InFours(uint8_t* floorPixel, uint8_t* ceilPixel, int from, int top, Draw draw) {
  const int count = from - top + 1;
  int r = from;
  uint8_t* floorTop = floorPixel - 3 * PageWidth;  // row r - 3's
  if (count < 4) {
    const int up = 4 - count;
    draw(r + up, floorTop + up * PageWidth, ceilPixel - up * PageWidth, 0);
    return;
  }
  if (const int odd = count % 4) {
    draw(r, floorTop, ceilPixel, 0);
    r -= odd;
    floorTop -= odd * PageWidth;
    ceilPixel += odd * PageWidth;
  }
  for (; r - 3 >= top; r -= 4) {
    draw(r, floorTop, ceilPixel, 0);
    floorTop -= 4 * PageWidth;
    ceilPixel += 4 * PageWidth;
  }
}

// A whole band, rows 192 down to `top` (at most FourRowsTop), four rows at a
// time. Rows 192 and 191 have only their ceiling partners in the window: the
// first turn, rows 192 .. 189, leaves out their floor pixels.
template <class Draw>
[[gnu::always_inline]] inline void BandInFours(uint8_t* floorAt192, uint8_t* ceilAt8, int top, Draw draw) {
  constexpr int below = BandBottom - ViewWindow.bottom;  // 2
  draw(BandBottom, floorAt192 - 3 * PageWidth, ceilAt8, below);
  InFours(floorAt192 - 4 * PageWidth, ceilAt8 + 4 * PageWidth, BandBottom - 4, top, draw);
}

// Draws four rows of one column. The drawers hold their lanes by value:
// through a pointer they would be read again after every store to the page,
// which may alias them as far as the compiler knows.
struct FourRows {
  ColumnLanes lanes;
  Texels tex;
  [[gnu::always_inline]] void operator()(int r, uint8_t* floorTop, uint8_t* ceilPixel, int below) const {
    const FourOffsets o = OffsetsOfFourRows(lanes, r);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      if (i >= below) floorTop[(3 - i) * PageWidth] = tex.Floor(o.row[i]);
      ceilPixel[i * PageWidth] = tex.Ceil(o.row[i]);
    }
  }
};

// Draws four rows of N neighbouring columns, cols[0] leftmost: each row's N
// floor texels and N ceiling texels go to the page in one store each, as a
// store costs more than the load of a texel when each one opens a line of
// the page. The bytes of a word lie in memory low first, as on x86 and wasm.
template <int N>
struct GroupFourRows {
  static_assert(std::endian::native == std::endian::little);
  using Word = std::conditional_t<N == 2, uint16_t, uint32_t>;
  static_assert(sizeof(Word) == N);
  ColumnLanes lanes[N];
  Texels tex;
  GroupFourRows(const ColumnLanes* of, const Texels& texels) : tex(texels) {
    for (int j = 0; j < N; ++j) lanes[j] = of[j];
  }
  [[gnu::always_inline]] void operator()(int r, uint8_t* floorTop, uint8_t* ceilPixel, int below) const {
    FourOffsets o[N];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) o[j] = OffsetsOfFourRows(lanes[j], r);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      Word floorWord = 0, ceilWord = 0;
#pragma GCC unroll 4
      for (int j = 0; j < N; ++j) {
        floorWord = static_cast<Word>(floorWord | Word(tex.Floor(o[j].row[i])) << (8 * j));
        ceilWord = static_cast<Word>(ceilWord | Word(tex.Ceil(o[j].row[i])) << (8 * j));
      }
      if (i >= below) std::memcpy(floorTop + (3 - i) * PageWidth, &floorWord, sizeof floorWord);
      std::memcpy(ceilPixel + i * PageWidth, &ceilWord, sizeof ceilWord);
    }
  }
};

// A band of fewer than four rows in the window is drawn one row at a time.
void FastRows(const ColumnLanes& lanes, const FloorColumn& col, int top) {
  if (top > BandBottom) return;  // the wall fills the column
  if (top > FourRowsTop) {
    RowsOneByOne(col, BandBottom, top);
    return;
  }
  BandInFours(col.floorAt192, col.ceilAt8, top, FourRows{lanes, Texels(col)});
}

// N neighbouring columns: the rows they all have as a group, then each
// column's own rows beyond those, again four at a time, reaching up into the
// group's rows where fewer than four are its own.
template <int N>
void GroupRows(const ColumnLanes* lanes, const FloorColumn* cols, const int* tops) {
  int highest = tops[0];  // the shortest band
  for (int j = 1; j < N; ++j) highest = tops[j] > highest ? tops[j] : highest;
  if (highest > FourRowsTop) {
    for (int j = 0; j < N; ++j) FastRows(lanes[j], cols[j], tops[j]);
    return;
  }
  BandInFours(cols[0].floorAt192, cols[0].ceilAt8, highest, GroupFourRows<N>(lanes, Texels(cols[0])));
  for (int j = 0; j < N; ++j)
    if (tops[j] < highest) {
      const int from = highest - 1;
      InFours(cols[j].floorAt192 - (BandBottom - from) * PageWidth, cols[j].ceilAt8 + (BandBottom - from) * PageWidth,
              from, tops[j], FourRows{lanes[j], Texels(cols[j])});
    }
}

// Groups of this many columns start at column 1, so that on the page (the
// window starts at x = 7) each group's word starts on a multiple of its size
// and no store straddles two lines of the cache.
constexpr int GroupSize = 2;

void DrawFloorCeilingFast(int16_t x, int16_t y, int16_t angle) {
  FloorFrame f;
  if (!BeginFloorFrame(x, y, angle, f)) return;
  const BandDistances& d = CurrentBandDistances();
  auto alone = [&](int c) {
    const FloorColumn col = ColumnOf(f, c);
    FastRows(LanesOf(col, d, c), col, TopRow(c));
  };
  static_assert((ViewWindow.left + 1) % GroupSize == 0);
  alone(0);
  int c = 1;
  for (; c + GroupSize <= ViewColumns; c += GroupSize) {
    FloorColumn cols[GroupSize];
    ColumnLanes lanes[GroupSize];
    int tops[GroupSize];
    for (int j = 0; j < GroupSize; ++j) {
      cols[j] = ColumnOf(f, c + j);
      lanes[j] = LanesOf(cols[j], d, c + j);
      tops[j] = TopRow(c + j);
    }
    GroupRows<GroupSize>(lanes, cols, tops);
  }
  for (; c < ViewColumns; ++c) alone(c);
}

#endif

}  // namespace

void DrawFloorCeilingPortable(int16_t x, int16_t y, int16_t angle) {
  FloorFrame f;
  if (!BeginFloorFrame(x, y, angle, f)) return;
  for (int c = 0; c < ViewColumns; ++c) RowsOneByOne(ColumnOf(f, c), BandBottom, TopRow(c));
}

void DrawFloorCeiling(int16_t x, int16_t y, int16_t angle) {
#if QVN_SSE2 || QVN_SIMD128
  DrawFloorCeilingFast(x, y, angle);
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

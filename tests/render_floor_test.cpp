#include "render/floor.h"

#include <gtest/gtest.h>

#include "control/keyboard.h"
#include "raycast/viewcast.h"
#include "render/walls.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "tests/support/maze.h"
#include "world/texture_slots.h"

namespace qvn {
namespace {

using test::BackgroundPixel;

// The texel offset of the ground point seen by column c at row r, in the
// plain reading: exact signed products, divided by 2^20 rounded down.
int TexelOffset(int x, int y, int rayAngle, int c, int r) {
  const uint32_t dist =
      static_cast<uint32_t>(int64_t(FloorRowTable[r]) * FloorInvCosTable[c] & 0xFFFFFFFF) >> 10;
  const int64_t wy = y + ((int64_t(dist) * FloorSinusTable[rayAngle]) >> 20);
  const int64_t wx = x + ((int64_t(dist) * FloorCosinusTable[rayAngle]) >> 20);
  return int((wy & 63) * 256 + (wx & 63) * 2);
}

class FloorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Floor, icy floor and ceiling: distinct value ranges, varied per texel.
    for (int i = 0; i < 128 * 128; ++i) {
      maze.textures[6][i] = uint8_t(i % 61);
      maze.textures[7][i] = uint8_t(64 + i % 59);
      maze.textures[8][i] = uint8_t(128 + i % 53);
    }
  }
  static void SetHeights(int16_t h) {
    for (ColumnHit& hit : ColumnHits) hit.Height = h;
  }
  uint8_t Floor(int offset) const { return maze.textures[FloorTexture][offset]; }
  uint8_t Ceiling(int offset) const { return maze.textures[8][offset]; }
  test::Maze maze;
};

TEST_F(FloorTest, HeightOneShowsTheTexelUnderTheViewpointAtTheHorizon) {
  SetHeights(1);
  for (int angle : {0, 400, 976, 1302}) {
    DrawFloorCeiling(416, 352, int16_t(angle));
    for (int c : {0, 108, 217}) EXPECT_EQ(maze.Pixel(7 + c, 100), Ceiling(8256)) << angle;
  }
}

TEST_F(FloorTest, BandRowsPerHeight) {
  struct Case {
    int16_t height;
    int floorFrom, floorTo;  // floor rows written (from > to: none)
    int ceilFrom, ceilTo;    // ceiling rows written
  } cases[] = {
      {1, 100, 190, 8, 100},  // row 100: floor, then its ceiling partner on the same pixel
      {2, 101, 190, 8, 99},
      {3, 101, 190, 8, 99},
      {100, 150, 190, 8, 50},
      {182, 191, 190, 8, 9},  // top 191: only the ceiling rows 8 and 9
      {184, 191, 190, 8, 8},  // top 192
      {185, 191, 190, 8, 8},
      {186, 191, 190, 9, 8},  // top 193: nothing
      {32000, 191, 190, 9, 8},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 64000; ++i) maze.page[i] = BackgroundPixel(i % 320, i / 320);
    SetHeights(c.height);
    DrawFloorCeiling(416, 352, 976);
    for (int col : {0, 108, 217}) {
      const int sx = 7 + col, a = 868 + col;
      for (int r = 0; r < 200; ++r) {
        const bool floor = r >= c.floorFrom && r <= c.floorTo;
        const bool ceil = r >= c.ceilFrom && r <= c.ceilTo;
        uint8_t want = BackgroundPixel(sx, r);
        if (ceil) want = Ceiling(TexelOffset(416, 352, a, col, 200 - r));
        else if (floor) want = Floor(TexelOffset(416, 352, a, col, r));
        ASSERT_EQ(maze.Pixel(sx, r), want) << "height " << c.height << " column " << col << " row " << r;
      }
    }
  }
}

TEST_F(FloorTest, RowNextToTheHorizonUsesTheLow32BitsOfItsProduct) {
  SetHeights(2);
  DrawFloorCeiling(416, 352, 976);
  // Column 0: 5222400 * 1181 = 6167654400, whose low 32 bits are 1872687104.
  ASSERT_EQ(FloorInvCosTable[0], 1181);
  const uint32_t dist = 1872687104u >> 10;
  const int64_t wy = 352 + ((int64_t(dist) * FloorSinusTable[868]) >> 20);
  const int64_t wx = 416 + ((int64_t(dist) * FloorCosinusTable[868]) >> 20);
  const int offset = int((wy & 63) * 256 + (wx & 63) * 2);
  EXPECT_EQ(maze.Pixel(7, 101), Floor(offset));
  EXPECT_EQ(maze.Pixel(7, 99), Ceiling(offset));
}

// The vector path keeps the rows' distances between frames: changed tables
// must be read again, not the distances of the tables before.
TEST_F(FloorTest, FastPathFollowsChangedRowAndColumnTables) {
  SetHeights(2);
  const int32_t row = FloorRowTable[150], column = FloorInvCosTable[40];
  DrawFloorCeiling(1000, 2000, 50);
  for (int32_t change : {777, -300}) {
    FloorRowTable[150] = row + change;
    FloorInvCosTable[40] = column - change / 3;
    maze.page.fill(0);
    DrawFloorCeilingPortable(1000, 2000, 50);
    const auto want = maze.page;
    maze.page.fill(0);
    DrawFloorCeiling(1000, 2000, 50);
    EXPECT_TRUE(want == maze.page) << change;
  }
  FloorRowTable[150] = row;
  FloorInvCosTable[40] = column;
}

// The vector path (SSE2 on x86, SIMD128 on wasm) against the rows one by
// one, on every height of band and from viewpoints all over the map and
// off it, with both floors. Heights come column by column, or in runs as
// walls give them, so that neighbouring columns drawn together have equal
// bands as well as bands that differ by a row or by many.
TEST_F(FloorTest, FastPathDrawsTheSameBytesAsRowsOneByOne) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int i = 0; i < 400; ++i) {
    const uint32_t tallest = i % 4 == 0 ? 32000 : 200;
    for (int c = 0; c < ViewColumns;) {
      const int run = i % 2 ? 1 + int(next() % 9) : 1;
      const int16_t height = int16_t(1 + next() % tallest);
      const int slope = i % 8 == 3 ? 1 : 0;  // a run that leans by a row a column
      for (int j = 0; j < run && c < ViewColumns; ++j, ++c) ColumnHits[c].Height = int16_t(height + slope * j);
    }
    const int16_t x = int16_t(next() % 7000) - 300, y = int16_t(next() % 7000) - 300;
    const int16_t angle = int16_t(next() % (Angle360 + 1));
    FloorTexture = i % 2 ? FloorSlotIcy : FloorSlotNormal;
    maze.page.fill(uint8_t(i));
    DrawFloorCeilingPortable(x, y, angle);
    const auto want = maze.page;
    maze.page.fill(uint8_t(i));
    DrawFloorCeiling(x, y, angle);
    ASSERT_TRUE(want == maze.page) << x << "," << y << "," << angle;
  }
}

TEST_F(FloorTest, ColumnsFollowTheViewCastsAngleWrap) {
  SetHeights(50);
  struct Case {
    int column, rayAngle;
  } cases[] = {{0, 1244}, {58, 1302}, {59, 1}, {217, 159}};
  DrawFloorCeiling(1000, 2000, 50);
  for (const Case& c : cases)
    for (int r : {126, 150, 190}) {
      EXPECT_EQ(maze.Pixel(7 + c.column, r), Floor(TexelOffset(1000, 2000, c.rayAngle, c.column, r)))
          << "column " << c.column << " row " << r;
      EXPECT_EQ(maze.Pixel(7 + c.column, 200 - r),
                Ceiling(TexelOffset(1000, 2000, c.rayAngle, c.column, r)))
          << "column " << c.column << " row " << 200 - r;
    }
  // Column 217 looks 109 units right of the view, with the factor 1184.
  EXPECT_EQ(FloorInvCosTable[217], 1184);
}

TEST_F(FloorTest, IcyFloorComesFromSlotSevenAndTheCeilingStaysEight) {
  SetHeights(40);
  FloorTexture = FloorSlotIcy;
  DrawFloorCeiling(416, 352, 300);
  for (int c : {0, 100, 217})
    for (int r : {120, 160, 190}) {
      const int offset = TexelOffset(416, 352, 300 - 108 + c, c, r);
      EXPECT_EQ(maze.Pixel(7 + c, r), maze.textures[7][offset]);
      EXPECT_EQ(maze.Pixel(7 + c, 200 - r), maze.textures[8][offset]);
    }
}

TEST_F(FloorTest, FlatFillCoversExactlyTheWindow) {
  FillFloorCeilingFlat();
  for (int sy = 0; sy < 200; ++sy)
    for (int sx = 0; sx < 320; ++sx) {
      uint8_t want = BackgroundPixel(sx, sy);
      if (sx >= 7 && sx <= 224 && sy >= 8 && sy <= 190) want = sy < 100 ? 35 : 165;
      ASSERT_EQ(maze.Pixel(sx, sy), want) << sx << "," << sy;
    }
  EXPECT_EQ(maze.Pixel(7, 8), 35);
  EXPECT_EQ(maze.Pixel(224, 99), 35);
  EXPECT_EQ(maze.Pixel(7, 100), 165);
  EXPECT_EQ(maze.Pixel(224, 190), 165);
}

// A whole frame leaves the background outside the window and redraws every
// pixel inside it.
TEST(FrameOutsideTheWindow, StaysTheBackground) {
  test::Maze maze(test::ShowcaseLevel());
  struct Pose {
    int x, y, angle;
    bool floor;
  } poses[] = {{416, 352, 976, true}, {416, 352, 976, false}, {300, 300, 100, true},
               {416, 200, 976, true}, {3200, 100, 976, true}, {420, 240, 976, true}};
  for (const Pose& p : poses) {
    // A marker in the window shows any pixel that the frame leaves out.
    for (int sy = 8; sy <= 190; ++sy)
      for (int sx = 7; sx <= 224; ++sx) maze.page[sy * 320 + sx] = 255;
    CastView(int16_t(p.x), int16_t(p.y), int16_t(p.angle));
    if (p.floor) DrawFloorCeiling(int16_t(p.x), int16_t(p.y), int16_t(p.angle));
    else FillFloorCeilingFlat();
    DrawWalls();
    for (int sy = 0; sy < 200; ++sy)
      for (int sx = 0; sx < 320; ++sx) {
        const bool inside = sx >= 7 && sx <= 224 && sy >= 8 && sy <= 190;
        if (inside) ASSERT_NE(maze.Pixel(sx, sy), 255) << p.x << "," << p.y << " pixel " << sx << "," << sy;
        else ASSERT_EQ(maze.Pixel(sx, sy), BackgroundPixel(sx, sy)) << p.x << "," << p.y << " pixel " << sx << "," << sy;
      }
  }
}

}  // namespace
}  // namespace qvn

#include "render/walls.h"

#include <gtest/gtest.h>

#include <vector>

#include "raycast/viewcast.h"
#include "tests/support/maze.h"
#include "world/pictures.h"

namespace qvn {
namespace {

using test::BackgroundPixel;

class WallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slot 1 tells the texture row, slot 2 the texture column, slot 5 is a door.
    for (int ty = 0; ty < 128; ++ty)
      for (int tx = 0; tx < 128; ++tx) {
        maze.textures[1][ty * 128 + tx] = uint8_t(ty);
        maze.textures[2][ty * 128 + tx] = uint8_t(tx);
        maze.textures[5][ty * 128 + tx] = uint8_t(128 + (tx + ty) % 100);
      }
  }
  static void SetAll(uint8_t code, uint8_t tex, int16_t height) {
    for (ColumnHit& h : ColumnHits) h = ColumnHit{code, tex, 100, height, 1, 1, 1};
  }
  test::Maze maze;
};

TEST_F(WallsTest, SliceRowsTextureRowsAndClipping) {
  struct Case {
    int16_t height;
    int firstRow, lastRow;
    std::vector<int> firstTexRows;  // at firstRow, firstRow + 1, ...
    int lastTexRow;
  } cases[] = {
      {1, 100, 100, {0}, 0},
      {2, 99, 100, {0, 64}, 64},
      {3, 99, 101, {0, 42, 85}, 85},
      {100, 50, 149, {0, 1, 2}, 126},       // step 326
      {182, 9, 190, {0}, 127},
      {183, 9, 190, {0}, 125},              // its last row falls below the window
      {184, 8, 190, {0}, 126},
      {185, 8, 190, {0}, 125},
      {186, 8, 190, {0, 0, 1}, 125},        // top 7; step 176 skips no whole row
      {200, 8, 190, {5}, 120},              // top 0; (8 * 162) >> 8: 5 whole rows skipped
      {32000, 8, 190, {0, 0, 0}, 0},        // step 0: one texture row
  };
  for (const Case& c : cases) {
    for (int sy = 0; sy < 200; ++sy)
      for (int sx = 0; sx < 320; ++sx) maze.page[sy * 320 + sx] = BackgroundPixel(sx, sy);
    SetAll(1, 10, c.height);
    DrawWalls();
    for (int col : {7, 100, 224}) {
      for (int sy = 0; sy < 200; ++sy) {
        if (sy >= c.firstRow && sy <= c.lastRow) continue;
        ASSERT_EQ(maze.Pixel(col, sy), BackgroundPixel(col, sy))
            << "height " << c.height << " row " << sy << " must be untouched";
      }
      for (size_t k = 0; k < c.firstTexRows.size(); ++k)
        EXPECT_EQ(maze.Pixel(col, c.firstRow + int(k)), c.firstTexRows[k])
            << "height " << c.height << " row " << c.firstRow + int(k);
      EXPECT_EQ(maze.Pixel(col, c.lastRow), c.lastTexRow) << "height " << c.height;
    }
    // Texture rows never go back up the slice.
    for (int sy = c.firstRow + 1; sy <= c.lastRow; ++sy)
      ASSERT_GE(maze.Pixel(50, sy), maze.Pixel(50, sy - 1)) << "height " << c.height;
  }
}

TEST_F(WallsTest, TextureColumnsAbove124DrawColumn125) {
  const std::pair<uint8_t, int> cases[] = {{0, 0}, {64, 64}, {124, 124}, {125, 125}, {126, 125}, {128, 125}};
  for (auto [tex, drawn] : cases) {
    SetAll(2, tex, 100);
    DrawWalls();
    for (int sy = 50; sy < 150; ++sy) ASSERT_EQ(maze.Pixel(120, sy), drawn) << int(tex);
  }
}

TEST_F(WallsTest, DoorsDrawLikeWallsAndEmptyColumnsDrawNothing) {
  SetAll(5, 30, 100);
  ColumnHits[40] = ColumnHit{0, 30, NoHitDistance, 1, 0, 0, 0};
  DrawWalls();
  for (int sy = 0; sy < 200; ++sy) ASSERT_EQ(maze.Pixel(7 + 40, sy), BackgroundPixel(7 + 40, sy)) << sy;
  const int ty = (10 * 326) >> 8;
  EXPECT_EQ(maze.Pixel(7 + 41, 60), maze.textures[5][ty * 128 + 30]);
  // Nothing outside the view columns is written.
  for (int sy = 0; sy < 200; ++sy) {
    EXPECT_EQ(maze.Pixel(6, sy), BackgroundPixel(6, sy));
    EXPECT_EQ(maze.Pixel(225, sy), BackgroundPixel(225, sy));
  }
}

TEST_F(WallsTest, EveryHeightStaysInsideTheTexture) {
  // A texture block followed by guard bytes: any row past 127 would show 255.
  std::vector<uint8_t> guarded(128 * 128 + 128 * 128, 255);
  for (int i = 0; i < 128 * 128; ++i) guarded[i] = uint8_t(i / 128);
  Textures[3] = guarded.data();
  for (int first = 1; first <= 32000; first += ViewColumns) {
    for (int c = 0; c < ViewColumns; ++c)
      ColumnHits[c] = ColumnHit{3, 125, 0, int16_t(std::min(first + c, 32000)), 1, 1, 1};
    DrawWalls();
    for (int sy = 8; sy <= 190; ++sy)
      for (int c = 0; c < ViewColumns; ++c) {
        const uint8_t p = maze.Pixel(7 + c, sy);
        ASSERT_NE(p, 255) << "height " << first + c << " row " << sy;
      }
  }
}

// DrawWalls draws neighbouring columns of one height and texture together;
// against the columns one at a time, on runs of equal columns that start on
// either side of a pair, neighbours that differ only in height or only in
// texture, texture columns past 125 and columns that draw nothing (no wall,
// a code past the last, a slot without a texture, no height).
TEST_F(WallsTest, PairsDrawTheSameBytesAsColumnByColumn) {
  Textures[4] = nullptr;
  uint32_t seed = 2024;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int i = 0; i < 300; ++i) {
    const uint32_t tallest = i % 4 == 0 ? 32000 : 250;
    for (int c = 0; c < ViewColumns;) {
      const int run = 1 + int(next() % 12);
      const uint8_t code = next() % 8 ? uint8_t(1 + next() % 3 * 2) : uint8_t(next() % 10);  // 1, 3, 5 or any
      const int16_t height = int16_t(next() % 16 ? 1 + next() % tallest : -int(next() % 3));
      const int slope = i % 5 == 1 ? 1 : 0;  // a run that leans by a row a column
      const uint8_t tex = uint8_t(next() % 129);
      for (int j = 0; j < run && c < ViewColumns; ++j, ++c) {
        const uint8_t texColumn = i % 3 ? uint8_t((tex + j * (1 + i % 4)) % 129) : uint8_t(next() % 129);
        ColumnHits[c] = ColumnHit{code, texColumn, 100, int16_t(height + slope * j), 1, 1, 1};
      }
    }
    maze.page.fill(uint8_t(200 + i % 50));
    DrawWallsColumnByColumn();
    const auto want = maze.page;
    maze.page.fill(uint8_t(200 + i % 50));
    DrawWalls();
    ASSERT_TRUE(want == maze.page) << "case " << i;
  }
}

}  // namespace
}  // namespace qvn

#include "raycast/tracers.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <random>

#include "raycast/rounding.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "tests/support/maze.h"
#include "world/door_table.h"

namespace qvn {
namespace {

struct Hit {
  uint8_t code;
  uint16_t x, y;
  uint8_t tex;
  uint16_t cellX, cellY;
  bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Hit& h) {
  return os << "code " << int(h.code) << " at (" << h.x << ", " << h.y << ") tex " << int(h.tex)
            << " cell (" << h.cellX << ", " << h.cellY << ")";
}

using Tracer = uint8_t (*)(int16_t, int16_t, int16_t, uint16_t&, uint16_t&, uint8_t&, uint16_t&,
                           uint16_t&);

Hit Trace(Tracer tracer, int x, int y, int angle) {
  Hit h{};
  h.code = tracer(int16_t(x), int16_t(y), int16_t(angle), h.x, h.y, h.tex, h.cellX, h.cellY);
  return h;
}
Hit X(int x, int y, int angle) { return Trace(TraceXLines, x, y, angle); }
Hit Y(int x, int y, int angle) { return Trace(TraceYLines, x, y, angle); }

class TracerTest : public ::testing::Test {
 protected:
  test::Maze maze;
};

TEST_F(TracerTest, WallFacesAndTheirTextureColumns) {
  maze.Set(10, 6, 3);
  maze.Set(12, 6, 2);
  maze.Set(7, 7, 4);
  // Lines 448 and 512 pass empty cells; line 576 has cell 10 behind it.
  EXPECT_EQ(X(416, 352, 0), (Hit{3, 576, 352, 64, 10, 6}));
  // Toward decreasing x the column is mirrored: 128 - 80 rather than 80.
  EXPECT_EQ(X(800, 360, 651), (Hit{2, 768, 360, 48, 12, 6}));
  EXPECT_EQ(X(700, 360, 0), (Hit{2, 704, 360, 80, 12, 6}));
  // A start point on a line going toward decreasing x examines that line first.
  EXPECT_EQ(X(768, 360, 651), (Hit{2, 768, 360, 48, 12, 6}));
  // TraceYLines along Angle90 keeps the crossing at x and never mirrors.
  EXPECT_EQ(Y(416, 352, 326), (Hit{4, 416, 384, 64, 7, 7}));
  EXPECT_EQ(Y(416, 500, 976), (Hit{4, 416, 448, 64, 7, 7}));
}

TEST_F(TracerTest, NearlyParallelFirstCrossingIsClampedToZero) {
  maze.Set(8, 1, 4);
  struct Case {
    Tracer tracer;
    int angle;
    Hit expected;
  } cases[] = {
      // One unit short of Angle90 the first crossing lies far past 6400.
      {TraceXLines, 325, {4, 448, 0, 0, 8, 1}},
      // One unit past Angle270 it lies far below 0; the corner rule then
      // looks at row 0, outside the grid, which counts as empty.
      {TraceXLines, 977, {4, 448, 0, 0, 8, 1}},
      // Along the y lines: one unit past 0 the crossing is far past 6400, one
      // unit short of Angle180 far below 0 (corner rule on column 0 again).
      {TraceYLines, 1, {1, 0, 384, 0, 1, 7}},
      {TraceYLines, 650, {1, 0, 384, 0, 1, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(c.tracer, 416, 352, c.angle), c.expected) << c.angle;
}

TEST_F(TracerTest, CornerTieTakesTheLowerNeighbourOnlyPastAngle180) {
  // The ray runs along y = 384, the edge between rows 6 and 7.
  maze.Set(10, 6, 2);
  maze.Set(10, 7, 3);
  EXPECT_EQ(X(416, 384, 0), (Hit{3, 576, 384, 0, 10, 7}));
  EXPECT_EQ(X(416, 384, 1302), (Hit{2, 576, 384, 0, 10, 6}));
  // An empty lower neighbour leaves the cell below the corner.
  maze.Set(10, 6, 0);
  EXPECT_EQ(X(416, 384, 1302), (Hit{3, 576, 384, 0, 10, 7}));
}

TEST_F(TracerTest, CornerTieOfTraceYLinesPrefersTheLowerColumn) {
  // From (502, 400) at angle 500 the first crossing of y = 448 rounds to x = 448.
  ASSERT_EQ(std::nearbyint(502 + 48 / TangensTable[500]), 448.0);
  maze.Set(7, 8, 2);
  maze.Set(8, 8, 3);
  EXPECT_EQ(Y(502, 400, 500), (Hit{2, 448, 448, 0, 7, 8}));
  maze.Set(7, 8, 0);
  EXPECT_EQ(Y(502, 400, 500), (Hit{3, 448, 448, 0, 8, 8}));
  // Below Angle90 the rule does not apply: mirror the geometry so the ray
  // goes toward growing x and meets the same kind of corner.
  ASSERT_EQ(std::nearbyint(394 + 48 / TangensTable[151]), 448.0);
  maze.Set(7, 8, 2);
  EXPECT_EQ(Y(394, 400, 151), (Hit{3, 448, 448, 0, 8, 8}));
}

TEST_F(TracerTest, DoorsAreMetOnTheirMiddleLine) {
  maze.Set(10, 6, 5);
  maze.Set(11, 6, 3);
  // At rest (no record) the door is shut.
  EXPECT_EQ(X(416, 352, 0), (Hit{5, 608, 352, 64, 10, 6}));

  struct Case {
    uint8_t slide;
    Hit expected;
  } cases[] = {
      {32, {5, 608, 352, 32, 10, 6}},  // shifted by the slide
      {64, {5, 608, 352, 0, 10, 6}},   // exactly at the edge of the opening
      {68, {3, 640, 352, 64, 11, 6}},   // through the open part, on to line 640
  };
  for (const Case& c : cases) {
    DoorCount = 0;
    maze.AddDoor(10, 6, c.slide);
    EXPECT_EQ(X(416, 352, 0), c.expected) << "slide " << int(c.slide);
    EXPECT_EQ(maze.At(10, 6), 5) << "slide " << int(c.slide);
  }
}

// On a slanted ray the door's point is the unrounded crossing plus half a
// step, rounded once; rounding the crossing first would miss by one here.
TEST_F(TracerTest, SlantedRaysMeetDoorsHalfAStepFurther) {
  struct Case {
    Tracer tracer;
    int x, y, angle;
    int doorX, doorY;
    uint8_t slide;  // 0: no record
    Hit expected;
  } cases[] = {
      // Crossing of x = 448 at 361.38, step 12.51: 361.38 + 6.25 rounds to 368.
      {TraceXLines, 400, 352, 40, 8, 6, 0, {5, 480, 368, 96, 8, 6}},
      {TraceXLines, 400, 352, 40, 8, 6, 32, {5, 480, 368, 64, 8, 6}},
      // Toward decreasing x, crossing of x = 832 at 356.39, step -15.42:
      // 348.67 rounds to 349, mirrored to 128 - 58 = 70.
      {TraceXLines, 847, 360, 700, 13, 6, 0, {5, 800, 349, 70, 13, 6}},
      {TraceXLines, 847, 360, 700, 13, 6, 32, {5, 800, 349, 38, 13, 6}},
      // From the high-x side the opening is at the high-y end: 70 < 72 passes,
      // and the wall behind is met at x = 768, y = 356.39 - 15.42 rounded.
      {TraceXLines, 847, 360, 700, 13, 6, 72, {3, 768, 341, 86, 12, 6}},
      // Toward decreasing y, crossing of y = 320 at 377.15, step -73.11:
      // 340.60 rounds to 341, never mirrored.
      {TraceYLines, 400, 340, 800, 6, 5, 0, {5, 341, 288, 42, 6, 5}},
      {TraceYLines, 400, 340, 800, 6, 5, 40, {5, 341, 288, 2, 6, 5}},
  };
  for (const Case& c : cases) {
    LevelMap = test::ClosedLevel();
    DoorCount = 0;
    maze.Set(c.doorX, c.doorY, 5);
    maze.Set(12, 6, 3);
    if (c.slide != 0) maze.AddDoor(c.doorX, c.doorY, c.slide);
    EXPECT_EQ(Trace(c.tracer, c.x, c.y, c.angle), c.expected)
        << c.x << "," << c.y << " angle " << c.angle << " slide " << int(c.slide);
    EXPECT_EQ(maze.At(c.doorX, c.doorY), 5);
  }
}

TEST_F(TracerTest, DoorMetByTraceYLines) {
  maze.Set(7, 8, 5);
  maze.Set(7, 9, 2);
  EXPECT_EQ(Y(416, 352, 326), (Hit{5, 416, 480, 64, 7, 8}));
  maze.AddDoor(7, 8, 32);
  EXPECT_EQ(Y(416, 352, 326), (Hit{5, 416, 480, 32, 7, 8}));
  Doors[1].Slide = 100;
  EXPECT_EQ(Y(416, 352, 326), (Hit{2, 416, 512, 64, 7, 9}));
  EXPECT_EQ(maze.At(7, 8), 5);
}

TEST_F(TracerTest, TwoOpenDoorsBehindEachOther) {
  maze.Set(9, 6, 5);
  maze.Set(10, 6, 5);
  maze.Set(12, 6, 4);
  maze.AddDoor(9, 6, 100);
  maze.AddDoor(10, 6, 68);
  EXPECT_EQ(X(416, 352, 0), (Hit{4, 704, 352, 64, 12, 6}));
  EXPECT_EQ(maze.At(9, 6), 5);
  EXPECT_EQ(maze.At(10, 6), 5);
  // With no wall behind them the ray leaves the map and still restores both.
  maze.Set(12, 6, 0);
  maze.Set(100, 6, 0);
  EXPECT_EQ(X(416, 352, 0).code, 0);
  EXPECT_EQ(maze.At(9, 6), 5);
  EXPECT_EQ(maze.At(10, 6), 5);
}

TEST_F(TracerTest, ExcludedAndInvalidAnglesFindNothingAndLeaveTheOutputs) {
  struct Case {
    Tracer tracer;
    int angle;
  } cases[] = {{TraceXLines, 326}, {TraceXLines, 976}, {TraceYLines, 0},   {TraceYLines, 651},
               {TraceYLines, 1302}, {TraceXLines, -1}, {TraceYLines, 1303}, {TraceXLines, 2000}};
  for (const Case& c : cases) {
    Hit h{7, 1, 2, 3, 4, 5};
    h.code = c.tracer(416, 352, int16_t(c.angle), h.x, h.y, h.tex, h.cellX, h.cellY);
    EXPECT_EQ(h, (Hit{0, 1, 2, 3, 4, 5})) << c.angle;
  }
}

// The nearer of both tracers' hits, as the view cast takes it.
Hit Nearest(int x, int y, int angle) {
  const bool xAllowed = angle != Angle90 && angle != Angle270;
  const bool yAllowed = angle != Angle0 && angle != Angle180 && angle != Angle360;
  Hit hx = xAllowed ? X(x, y, angle) : Hit{};
  Hit hy = yAllowed ? Y(x, y, angle) : Hit{};
  auto dist = [&](const Hit& h) {
    return h.code ? std::hypot(double(h.x) - x, double(h.y) - y) : 1e9;
  };
  return dist(hy) < dist(hx) ? hy : hx;
}

TEST_F(TracerTest, EveryRayInsideTheEnclosingWallEndsOnIt) {
  const int starts[][2] = {{416, 352}, {3200, 3200}, {70, 6330}, {6335, 64}};
  for (const auto& s : starts)
    for (int a = 0; a <= 1302; ++a) {
      Hit h = Nearest(s[0], s[1], a);
      ASSERT_EQ(h.code, 1) << s[0] << "," << s[1] << " angle " << a;
      EXPECT_TRUE(h.cellX == 1 || h.cellX == 100 || h.cellY == 1 || h.cellY == 100)
          << s[0] << "," << s[1] << " angle " << a << ": " << h;
    }
}

TEST(Rounding, NearestWithHalvesToEven) {
  // The conversion instruction rounds in the mode in force: it must be this one.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  const struct {
    double v;
    int64_t rounded;
  } cases[] = {{0.5, 0},       {1.5, 2},       {2.5, 2},         {-0.5, 0},       {-1.5, -2},
               {-2.5, -2},     {63.5, 64},     {64.5, 64},       {6399.5, 6400},  {6398.5, 6398},
               {0.49999999, 0}, {-13250.5, -13250}, {19700.5, 19700}, {1e-300, 0}, {-1e-300, 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> crossing(-30000.0, 30000.0);
  for (int i = 0; i < 100000; ++i) {
    const double v = crossing(rng);
    ASSERT_EQ(RoundHalfEven(v), static_cast<int64_t>(std::nearbyint(v))) << v;
  }
  // Every half, and the doubles on either side of it, over the crossings' range.
  for (int k = -30000; k <= 30000; ++k)
    for (const double v : {k + 0.5, std::nextafter(k + 0.5, -1e9), std::nextafter(k + 0.5, 1e9)})
      ASSERT_EQ(RoundHalfEven(v), static_cast<int64_t>(std::nearbyint(v))) << v;
}

TEST_F(TracerTest, AReachStopsTheWalkBeforeTheFirstLineThatFar) {
  // Toward increasing x the wall's line 576 is 160 from x = 416; toward
  // decreasing x the line 192 of cell (3, 6) is 224 from it; TraceYLines'
  // line 512 of cell (7, 9) is 160 from y = 352.
  maze.Set(10, 6, 4);
  maze.Set(3, 6, 3);
  maze.Set(7, 9, 2);
  struct Case {
    uint8_t (*within)(int16_t, int16_t, int16_t, int32_t, TraceHit&);
    Tracer tracer;
    int angle, across;
  } cases[] = {{TraceXLinesWithin, TraceXLines, 0, 160},
               {TraceXLinesWithin, TraceXLines, 651, 224},
               {TraceYLinesWithin, TraceYLines, 326, 160}};
  for (const Case& c : cases) {
    const Hit whole = Trace(c.tracer, 416, 352, c.angle);
    ASSERT_NE(whole.code, 0);
    for (int32_t reach : {c.across + 1, c.across + 500, UnlimitedReach}) {
      TraceHit h{};
      EXPECT_EQ((Hit{c.within(416, 352, int16_t(c.angle), reach, h), h.hitX, h.hitY, h.texColumn,
                     h.cellX, h.cellY}),
                whole)
          << c.angle << " reach " << reach;
    }
    for (int32_t reach : {c.across, c.across - 63, 1, 0}) {
      TraceHit h{};
      EXPECT_EQ(c.within(416, 352, int16_t(c.angle), reach, h), 0) << c.angle << " reach " << reach;
    }
  }
}

TEST(TracerOpenMap, NothingOutsideTheGridIsRead) {
  // Without a border the walks reach the lines 0 and 6400 and the tie rule
  // looks at index 0; the texture names beside the grid must not count.
  LevelMapRecord level = test::ClosedLevel();
  std::memset(level.Cells, 0, sizeof level.Cells);
  test::Maze maze(level);
  const int starts[][2] = {{416, 352}, {0, 0}, {6399, 6399}, {64, 3200}, {3200, 64}};
  for (const auto& s : starts)
    for (int a = 0; a <= 1302; ++a) {
      Hit hx = X(s[0], s[1], a), hy = Y(s[0], s[1], a);
      ASSERT_EQ(hx.code, 0) << s[0] << "," << s[1] << " angle " << a << ": " << hx;
      ASSERT_EQ(hy.code, 0) << s[0] << "," << s[1] << " angle " << a << ": " << hy;
    }
}

}  // namespace
}  // namespace qvn

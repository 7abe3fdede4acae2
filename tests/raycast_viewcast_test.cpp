#include "raycast/viewcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "raycast/tracers.h"
#include "tables/angles.h"
#include "tables/isqrt.h"
#include "tables/tables.h"
#include "tests/support/maze.h"
#include "world/door_table.h"

namespace qvn {

// Found by argument lookup, so outside the unnamed namespace; static keeps them here.
static bool operator==(const ColumnHit& a, const ColumnHit& b) {
  return a.HitCode == b.HitCode && a.TexColumn == b.TexColumn && a.Distance == b.Distance &&
         a.HitCellX == b.HitCellX && a.HitCellY == b.HitCellY && a.Side == b.Side;
}

static std::ostream& operator<<(std::ostream& os, const ColumnHit& h) {
  return os << "code " << int(h.HitCode) << " tex " << int(h.TexColumn) << " dist " << h.Distance
            << " cell (" << h.HitCellX << ", " << h.HitCellY << ") side " << int(h.Side);
}

namespace {

// What one ray at angle a must give, from the tracers directly (Height aside).
ColumnHit RayAt(int x, int y, int a) {
  auto distance = [&](uint16_t hx, uint16_t hy) {
    // 32-bit squares that wrap, as the view cast's do.
    const uint32_t dx = uint32_t(hx - x), dy = uint32_t(hy - y);
    return IntSqrt(dy * dy + dx * dx);
  };
  ColumnHit fromX{0, 0, NoHitDistance, 0, 0, 0, 1}, fromY{0, 0, NoHitDistance, 0, 0, 0, 2};
  uint16_t hx, hy;
  if (a != 326 && a != 976 &&
      (fromX.HitCode = TraceXLines(x, y, a, hx, hy, fromX.TexColumn, fromX.HitCellX, fromX.HitCellY)))
    fromX.Distance = distance(hx, hy);
  if (a != 0 && a != 651 && a != 1302 &&
      (fromY.HitCode = TraceYLines(x, y, a, hx, hy, fromY.TexColumn, fromY.HitCellX, fromY.HitCellY)))
    fromY.Distance = distance(hx, hy);
  return fromY.Distance < fromX.Distance ? fromY : fromX;
}

int16_t ExactHeight(int c) {
  uint32_t index = (uint32_t(ColumnHits[c].Distance) * uint32_t(FisheyeTable[c])) >> 10;
  return HeightTable[std::min<uint32_t>(index, NoHitDistance)];
}

bool SameFace(int a, int b) {
  return ColumnHits[a].HitCellX == ColumnHits[b].HitCellX &&
         ColumnHits[a].HitCellY == ColumnHits[b].HitCellY && ColumnHits[a].Side == ColumnHits[b].Side;
}

// First columns of the runs of the current ColumnHits.
std::vector<int> RunFirstColumns() {
  std::vector<int> firsts;
  for (int c = 0; c < ViewColumns; ++c)
    if (c == 0 || !SameFace(c, c - 1)) firsts.push_back(c);
  return firsts;
}

// Every height by the rule: exact at both ends of each run and at columns 216
// and 217, on the 16.16 line between the ends inside.
void ExpectHeightsByTheRule(const std::string& pose) {
  std::vector<int> bounds = RunFirstColumns();
  bounds.push_back(217);  // column 217 is always exact, so the last run ends at 216
  EXPECT_EQ(ColumnHits[217].Height, ExactHeight(217)) << pose;
  for (size_t j = 0; j + 1 < bounds.size(); ++j) {
    const int s = bounds[j], last = bounds[j + 1] - 1;
    if (last < s) continue;
    const int16_t hs = ExactHeight(s), hl = ExactHeight(last);
    EXPECT_EQ(ColumnHits[s].Height, hs) << pose << " column " << s;
    EXPECT_EQ(ColumnHits[last].Height, hl) << pose << " column " << last;
    if (last - s < 2) continue;
    const int32_t step = (int32_t(hl - hs) * 65536) / (last - s);
    for (int k = s + 1; k < last; ++k)
      EXPECT_EQ(ColumnHits[k].Height, int16_t((hs * 65536 + (k - s) * step) >> 16))
          << pose << " column " << k;
  }
}

class ViewCastTest : public ::testing::Test {
 protected:
  test::Maze maze{test::ShowcaseLevel()};
};

TEST_F(ViewCastTest, ColumnsLookAlongWrappedAngles) {
  struct Case {
    int view, column, ray;
  } cases[] = {
      {976, 0, 868},  {976, 108, 976}, {976, 217, 1085}, {50, 0, 1244}, {50, 58, 1302},
      {50, 59, 1},    {50, 217, 159},  {108, 0, 0},      {108, 1, 1},   {1302, 0, 1194},
      {1302, 109, 1}, {0, 107, 1301},  {0, 108, 1302},   {0, 109, 1},   {434, 0, 326},
  };
  const int poses[][2] = {{416, 352}, {600, 500}};
  for (const auto& p : poses)
    for (const Case& c : cases) {
      CastView(int16_t(p[0]), int16_t(p[1]), int16_t(c.view));
      EXPECT_EQ(ColumnHits[c.column], RayAt(p[0], p[1], c.ray))
          << "view " << c.view << " column " << c.column << " from " << p[0] << "," << p[1];
    }
}

TEST_F(ViewCastTest, DirectionZeroIsCountedAs1302AfterTheWrap) {
  // Along y = 384 the corner rule tells angle 0 from 1302.
  maze.Set(10, 6, 2);
  maze.Set(10, 7, 3);
  CastView(416, 384, 108);  // column 0 at angle 0 itself
  EXPECT_EQ(ColumnHits[0].HitCode, 3);
  CastView(416, 384, 50);  // column 58 counts up to 1302
  EXPECT_EQ(ColumnHits[58].HitCode, 2);
}

TEST_F(ViewCastTest, EqualDistancesGoToTraceXLines) {
  LevelMap = test::ClosedLevel();
  maze.Set(11, 5, 2);
  // Through the corner (640, 320) both tracers meet cell (11, 5) at distance 340.
  EXPECT_EQ(RayAt(300, 343, 1288).Distance, 340);
  uint16_t hx, hy, cx, cy;
  uint8_t tex;
  ASSERT_EQ(TraceYLines(300, 343, 1288, hx, hy, tex, cx, cy), 2);
  ASSERT_EQ(IntSqrt(uint32_t((hx - 300) * (hx - 300) + (hy - 343) * (hy - 343))), 340);
  CastView(300, 343, 1288);
  EXPECT_EQ(ColumnHits[108].Side, 1);
  EXPECT_EQ(ColumnHits[108].Distance, 340);
}

TEST_F(ViewCastTest, OneFaceOverTheWholeView) {
  // Close in front of the border at y = 64 every ray meets cell (51, 1).
  CastView(3232, 84, 976);
  ASSERT_EQ(RunFirstColumns(), std::vector<int>{0});
  for (int c = 0; c < ViewColumns; ++c) ASSERT_EQ(ColumnHits[c].Side, 2) << c;
  EXPECT_EQ(ColumnHits[0].Height, ExactHeight(0));
  EXPECT_EQ(ColumnHits[216].Height, ExactHeight(216));
  EXPECT_EQ(ColumnHits[217].Height, ExactHeight(217));
  // Column 108 is nearest; the line from column 0 to 216 does not pass the
  // table there, so the inner columns are not exact.
  EXPECT_NE(ColumnHits[108].Height, ExactHeight(108));
  ExpectHeightsByTheRule("one face");
}

TEST_F(ViewCastTest, HeightsFollowTheRuleInEveryPose) {
  struct Pose {
    int x, y, angle;
  } poses[] = {{416, 352, 976}, {416, 352, 0},  {416, 352, 326}, {416, 352, 651},
               {600, 500, 200}, {800, 700, 1200}, {3000, 3000, 500}, {416, 250, 976}};
  for (const Pose& p : poses) {
    CastView(int16_t(p.x), int16_t(p.y), int16_t(p.angle));
    for (int c = 0; c < ViewColumns; ++c) ASSERT_GE(ColumnHits[c].Height, 1);
    ExpectHeightsByTheRule(std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                           std::to_string(p.angle));
  }
}

TEST_F(ViewCastTest, ARunOfColumn217AloneEndsThePreviousRunAt216) {
  // Column 217 alone sees the face of (8, 3) across an x line; 216 and the
  // columns before it see the door cell (7, 3) across a y line.
  CastView(416, 352, 902);
  ASSERT_FALSE(SameFace(217, 216));
  ASSERT_TRUE(SameFace(216, 215) && SameFace(215, 214) && SameFace(214, 213));
  const std::vector<int> firsts = RunFirstColumns();
  ASSERT_EQ(firsts.back(), 217);
  const int s = firsts[firsts.size() - 2];
  EXPECT_EQ(ColumnHits[217].Height, ExactHeight(217));
  EXPECT_EQ(ColumnHits[216].Height, ExactHeight(216));
  EXPECT_EQ(ColumnHits[s].Height, ExactHeight(s));
  const int32_t step = (int32_t(ExactHeight(216) - ExactHeight(s)) * 65536) / (216 - s);
  for (int k = s + 1; k < 216; ++k)
    EXPECT_EQ(ColumnHits[k].Height, int16_t((ExactHeight(s) * 65536 + (k - s) * step) >> 16)) << k;
  ExpectHeightsByTheRule("column 217 alone");
}

TEST_F(ViewCastTest, AFaceSplitByADoorGivesTwoRuns) {
  LevelMap = test::ClosedLevel();
  maze.Set(51, 3, 5);
  maze.AddDoor(51, 3, 96);
  CastView(3150, 305, 976);
  // The face of (51, 1) shows on both sides of the door's shut part.
  for (int c : {151, 191, 196, 199}) {
    ASSERT_EQ(ColumnHits[c].HitCellX, 51) << c;
    ASSERT_EQ(ColumnHits[c].HitCellY, 1) << c;
  }
  for (int c : {192, 195}) ASSERT_EQ(ColumnHits[c].HitCode, 5) << c;
  std::vector<int> firsts = RunFirstColumns();
  for (int c : {151, 192, 196, 200}) EXPECT_NE(std::find(firsts.begin(), firsts.end(), c), firsts.end()) << c;
  // Each side has its own exact ends.
  for (int c : {151, 191, 196, 199}) EXPECT_EQ(ColumnHits[c].Height, ExactHeight(c)) << c;
  ExpectHeightsByTheRule("door in front of a face");
}

TEST_F(ViewCastTest, MoreThanAHundredRunsStillGetEveryHeight) {
  // A far staircase of cells shows two faces per cell.
  LevelMap = test::ClosedLevel();
  for (int x = 20; x <= 99; ++x) maze.Set(x, 120 - x, 2);
  CastView(100, 100, 163);
  ASSERT_GT(RunFirstColumns().size(), 100u);
  ExpectHeightsByTheRule("staircase");
}

TEST(HeightInterpolation, StraightLineIn16Dot16) {
  struct Case {
    int16_t first, last;
    int16_t inner[4];
  } cases[] = {
      {100, 93, {98, 97, 95, 94}},
      {100, 90, {98, 96, 94, 92}},
      {93, 100, {94, 95, 97, 98}},
      {50, 50, {50, 50, 50, 50}},
  };
  for (const Case& c : cases) {
    for (ColumnHit& h : ColumnHits) h.Height = -1;
    ColumnHits[10].Height = c.first;
    ColumnHits[15].Height = c.last;
    InterpolateHeights(10, 16);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(ColumnHits[11 + k].Height, c.inner[k]) << c.first << "->" << c.last;
    EXPECT_EQ(ColumnHits[10].Height, c.first);
    EXPECT_EQ(ColumnHits[15].Height, c.last);
    EXPECT_EQ(ColumnHits[9].Height, -1);
    EXPECT_EQ(ColumnHits[16].Height, -1);
  }
  // Runs of one and two columns are left as they are, as is the empty pair 217, 217.
  for (ColumnHit& h : ColumnHits) h.Height = 7;
  InterpolateHeights(20, 22);
  InterpolateHeights(30, 31);
  InterpolateHeights(217, 217);
  for (const ColumnHit& h : ColumnHits) EXPECT_EQ(h.Height, 7);
}

TEST(ViewCastOpenMap, ColumnsWithoutAWallGetTheSmallestHeight) {
  LevelMapRecord level = test::ClosedLevel();
  std::memset(level.Cells, 0, sizeof level.Cells);
  level.Cells[50][10] = 3;  // one pillar, cell (51, 11)
  test::Maze maze(level);
  CastView(3232, 1000, 976);
  int walls = 0;
  for (const ColumnHit& h : ColumnHits) {
    if (h.HitCode == 0) {
      EXPECT_EQ(h.Distance, NoHitDistance);
      EXPECT_EQ(h.Height, 1);
    } else {
      ++walls;
      EXPECT_EQ(h.HitCellX, 51);
    }
  }
  EXPECT_GT(walls, 0);
  EXPECT_LT(walls, ViewColumns);
  ExpectHeightsByTheRule("open map");
}

// The view cast walks a column's two tracers in one loop and takes lines
// whose crossings surely lie inside 0..6399 without looking at the map's
// bounds. From the map's edges and corners, next to the margin where the
// second walk may stop early, and on grid lines, every angle gives what the
// tracers give one after the other, pillars and partly open doors in the way.
TEST(ViewCastShortcut, EveryAngleFromTheEdgesAndLinesGivesTheTracersNearerHit) {
  LevelMapRecord level = test::ClosedLevel();
  for (int x = 2; x < GridSize; ++x)
    for (int y = 2; y < GridSize; ++y)
      if (x % 5 == 0 && y % 7 == 0) test::Cell(level, x, y) = (x + y) % 3 == 0 ? CellDoor : 3;
  test::Maze maze(level);
  maze.AddDoor(10, 14, 32);
  maze.AddDoor(95, 91, 68);
  maze.AddDoor(50, 84, 100);
  const int points[][2] = {{0, 0},       {6399, 6399}, {0, 6399},    {6399, 0},    {64, 6336},
                           {6336, 6398}, {319, 3200},  {320, 3201},  {3200, 319},  {3201, 320},
                           {640, 640},   {639, 4481},  {4480, 2559}, {6335, 6399}, {1, 6398}};
  for (const auto& p : points)
    for (int a = 0; a <= Angle360; ++a) {
      const ColumnTrace t = TraceColumn(int16_t(p[0]), int16_t(p[1]), int16_t(a));
      const ColumnHit want = RayAt(p[0], p[1], a);
      // Where neither tracer meets anything only the code and distance say so.
      if (want.HitCode == 0)
        ASSERT_TRUE(t.hit.HitCode == 0 && t.hit.Distance == NoHitDistance) << p[0] << "," << p[1] << " angle " << a;
      else
        ASSERT_EQ(t.hit, want) << p[0] << "," << p[1] << " angle " << a;
    }
}

// The view cast stops a column's second tracer at the first one's distance,
// which is a bound only while the 32-bit sum of squares does not wrap. It
// wraps for doors in the first row or column whose moved point falls below 0,
// seen from near that edge of the map, and never from WrapFreeMargin or more.
TEST(ViewCastShortcut, SquaredDistancesWrapOnlyNearTheLowEdges) {
  LevelMapRecord level = test::ClosedLevel();
  std::memset(level.Cells, 0, sizeof level.Cells);
  test::Maze maze(level);
  // One shut door at a time anywhere in row 1 (column 1 for TraceYLines),
  // nothing else on the map, so that the walks meet it at every crossing.
  auto wraps = [](int across, int along, bool xLines) {
    int count = 0;
    for (int cell = 1; cell <= GridSize; ++cell) {
      xLines ? Grid(cell, 1) = CellDoor : Grid(1, cell) = CellDoor;
      for (int a = 0; a <= Angle360; ++a) {
        const int16_t x = int16_t(xLines ? along : across), y = int16_t(xLines ? across : along);
        TraceHit h{};
        const uint8_t code = xLines ? TraceXLinesWithin(x, y, int16_t(a), UnlimitedReach, h)
                                    : TraceYLinesWithin(x, y, int16_t(a), UnlimitedReach, h);
        const int64_t dx = int64_t(h.hitX) - x, dy = int64_t(h.hitY) - y;
        if (code == CellDoor && dx * dx + dy * dy >= (int64_t(1) << 32)) ++count;
      }
      xLines ? Grid(cell, 1) = CellEmpty : Grid(1, cell) = CellEmpty;
    }
    return count;
  };
  for (bool xLines : {true, false}) {
    for (int across : {WrapFreeMargin, WrapFreeMargin + 1, 352, 1000})
      for (int along : {0, 3200, 6399}) EXPECT_EQ(wraps(across, along, xLines), 0) << across << " " << along;
    // Just inside the margin it happens, from the far end of the edge.
    int inside = 0;
    for (int across : {291, 306, 307})
      for (int along : {0, 6399}) inside += wraps(across, along, xLines);
    EXPECT_GT(inside, 0) << xLines;
  }
}

TEST(ViewCastShortcut, AWrappedDoorDistanceNearTheEdgeStillWins) {
  // The door at (1, 1) is met with its moved point at 65535 (a wrapped -1);
  // the sum of squares wraps to a small distance that beats the other
  // tracer's wall, although the door's line lies farther from the viewpoint
  // than that wall: stopping at the wall's distance would lose the door.
  struct Case {
    int x, y, angle;
    int wallX, wallY;
    uint16_t distance, hitX, hitY;
    uint8_t side, texColumn;
  } cases[] = {{6399, 306, 661, 84, 4, 627, 32, 65535, 1, 128 - 2 * 63},
               {291, 6399, 967, 3, 67, 1533, 65535, 32, 2, 2 * 63}};
  for (const Case& c : cases) {
    LevelMapRecord level = test::ClosedLevel();
    std::memset(level.Cells, 0, sizeof level.Cells);
    test::Cell(level, 1, 1) = CellDoor;
    test::Cell(level, c.wallX, c.wallY) = 2;
    test::Maze maze(level);
    const ColumnHit door{CellDoor, c.texColumn, c.distance, 0, 1, 1, c.side};
    const ColumnTrace t = TraceColumn(int16_t(c.x), int16_t(c.y), int16_t(c.angle));
    EXPECT_EQ(t.hit, door) << c.x << "," << c.y;
    EXPECT_EQ(t.hitX, c.hitX);
    EXPECT_EQ(t.hitY, c.hitY);
    CastView(int16_t(c.x), int16_t(c.y), int16_t(c.angle));
    EXPECT_EQ(ColumnHits[108], door) << "column 108 looks along " << c.angle;
    const int doorLine = c.side == 1 ? c.x - c.hitX : c.y - c.hitY;
    TraceHit wall{};
    const uint8_t code = c.side == 1 ? TraceYLinesWithin(int16_t(c.x), int16_t(c.y), int16_t(c.angle), UnlimitedReach, wall)
                                     : TraceXLinesWithin(int16_t(c.x), int16_t(c.y), int16_t(c.angle), UnlimitedReach, wall);
    ASSERT_EQ(code, 2);
    const uint16_t wallDistance = IntSqrt(uint32_t((wall.hitX - c.x) * (wall.hitX - c.x) +
                                                   (wall.hitY - c.y) * (wall.hitY - c.y)));
    EXPECT_LT(c.distance, wallDistance);
    EXPECT_LT(wallDistance, doorLine);
  }
}

}  // namespace
}  // namespace qvn

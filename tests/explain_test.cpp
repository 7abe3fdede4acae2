// qvntool explain: the rays of the top-down panel end at the engine's hit
// points, the picture is pinned at two poses, and a frame of a key script is
// explained from the state it was drawn from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "raycast/viewcast.h"
#include "shell/driver.h"
#include "tables/isqrt.h"
#include "tests/support/golden.h"
#include "tests/support/maze.h"
#include "tests/support/play_run.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/explain/explain_picture.h"
#include "world/door_table.h"
#include "world/level.h"
#include "world/pictures.h"

namespace qvn {
namespace {

using tool::ColumnRange;
using tool::ExplainedRay;
using tool::FrameRecord;
using tool::Pose;

// The test data set's palette in the colour registers, as start-up leaves it.
void LoadTestPalette() {
  const test::Bytes palette = test::PaletteBytes();
  for (int i = 0; i < 256; ++i) {
    Sys().WriteDacIndex(static_cast<uint8_t>(i));
    for (int k = 0; k < 3; ++k) Sys().WriteDacData(palette[3 * i + k]);
  }
  SetDacColor(255, 0, 0, 0);
}

FrameRecord DrawAndRecord(const Pose& pose) {
  DrawFrame(pose.x, pose.y, pose.angle, true);
  return tool::RecordFrame(pose, true);
}

bool SameFace(int a, int b) {
  return ColumnHits[a].HitCellX == ColumnHits[b].HitCellX &&
         ColumnHits[a].HitCellY == ColumnHits[b].HitCellY && ColumnHits[a].Side == ColumnHits[b].Side;
}

// The view cast looks a height up at both ends of every run of columns
// showing one face, and at the last two columns.
bool RunEnd(int c) {
  return c == 0 || c >= ViewColumns - 2 || !SameFace(c, c - 1) || !SameFace(c, c + 1);
}

struct RayCase {
  const char* name;
  Pose pose;
  int doorSlide;  // a record for the door (7, 3) with this slide; -1 for none
  ColumnRange columns;
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

const RayCase RayCases[] = {
    {"start", {416, 352, 976}, -1, {}},
    {"pillars", {600, 300, 300}, -1, {}},
    {"corner", {200, 720, 1200}, -1, {}},
    {"close_wall", {560, 236, 900}, -1, {}},
    {"column0_at_angle0", {416, 352, 108}, -1, {}},
    {"half_open_door", {416, 250, 976}, 64, {}},
    {"through_the_open_door", {416, 250, 976}, 128, {}},
    {"some_columns", {600, 300, 300}, -1, {50, 90}},
};

class ExplainRays : public ::testing::TestWithParam<RayCase> {};

TEST_P(ExplainRays, EndAtTheEnginesHitPoints) {
  const RayCase& k = GetParam();
  test::Maze maze(test::ShowcaseLevel());
  LoadTestPalette();
  if (k.doorSlide >= 0) maze.AddDoor(7, 3, static_cast<uint8_t>(k.doorSlide));
  // A door slid fully open is held open: its cell is empty.
  if (k.doorSlide == 128) maze.Set(7, 3, 0);
  const FrameRecord record = DrawAndRecord(k.pose);
  const tool::ExplainLayout layout = tool::LayOutExplain(record, k.columns);
  const tool::TopDownView& v = layout.view;
  const std::vector<ExplainedRay> rays = tool::ExplainRays(record, v, k.columns);

  const ViewCastDetail& cast = LastViewCast();
  const int originX = 64 * (v.firstCellX - 1), originY = 64 * (v.firstCellY - 1);
  auto scaled = [&](int w, int origin, int start) {
    EXPECT_GE(w, origin);
    return start + (w - origin) * v.cellPixels / 64;
  };
  size_t next = 0;
  for (int c = k.columns.first; c <= k.columns.last; ++c) {
    SCOPED_TRACE("column " + std::to_string(c));
    const ColumnHit& hit = ColumnHits[c];
    ASSERT_NE(hit.HitCode, 0);  // the test level is closed
    ASSERT_LT(next, rays.size());
    const ExplainedRay& ray = rays[next++];
    ASSERT_EQ(ray.column, c);
    EXPECT_EQ(ray.fromX, scaled(k.pose.x, originX, v.left));
    EXPECT_EQ(ray.fromY, scaled(k.pose.y, originY, v.top));
    EXPECT_EQ(ray.toX, scaled(cast.HitX[c], originX, v.left));
    EXPECT_EQ(ray.toY, scaled(cast.HitY[c], originY, v.top));
    EXPECT_TRUE(v.Area().Contains(ray.toX, ray.toY));
    EXPECT_EQ(ray.side, hit.Side);
    EXPECT_EQ(ray.exact, RunEnd(c));

    // The hit point lies on the face of its cell that the winning tracer's
    // lines run along, or on a door's middle line.
    const int hx = cast.HitX[c], hy = cast.HitY[c];
    const int low[2] = {64 * (hit.HitCellX - 1), 64 * (hit.HitCellY - 1)};
    const int across = hit.Side == 1 ? hx : hy, along = hit.Side == 1 ? hy : hx;
    const int a = hit.Side == 1 ? 0 : 1;
    if (hit.HitCode == CellDoor) {
      EXPECT_EQ(across, low[a] + 32);
    } else {
      EXPECT_TRUE(across == low[a] || across == low[a] + 64) << across;
      EXPECT_GE(along, low[1 - a]);
      EXPECT_LE(along, low[1 - a] + 64);
    }
    // Distance is the straight distance to that point, before any correction.
    const int32_t dx = hx - k.pose.x, dy = hy - k.pose.y;
    EXPECT_EQ(IntSqrt(static_cast<uint32_t>(dx * dx + dy * dy)), hit.Distance);
  }
  EXPECT_EQ(next, rays.size());
}

INSTANTIATE_TEST_SUITE_P(Poses, ExplainRays, ::testing::ValuesIn(RayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With one column explained, the picture shows its ray ending at the hit
// point and its tick under the frame, and no other column's tick.
TEST(ExplainPicture, DrawsEachColumnsRayToItsHitPoint) {
  test::Maze maze(test::ShowcaseLevel());
  LoadTestPalette();
  const FrameRecord record = DrawAndRecord({600, 300, 300});
  for (int c : {0, 60, 108, 161, 217}) {
    SCOPED_TRACE("column " + std::to_string(c));
    const ColumnRange only{c, c};
    const tool::RgbImage image = tool::DrawExplainPicture(record, only);
    const tool::ExplainLayout layout = tool::LayOutExplain(record, only);
    const std::vector<ExplainedRay> rays = tool::ExplainRays(record, layout.view, only);
    ASSERT_EQ(rays.size(), 1u);
    const tool::Rgb colour = tool::RayColour(rays[0].side, rays[0].exact);
    EXPECT_EQ(tool::PixelAt(image, rays[0].toX, rays[0].toY), colour);
    const int tickX = layout.frame.x + (7 + c) * tool::FrameScale;
    EXPECT_EQ(tool::PixelAt(image, tickX, layout.strip.y), colour);
    const int otherX = layout.frame.x + (7 + (c == 0 ? 1 : c - 1)) * tool::FrameScale;
    EXPECT_NE(tool::PixelAt(image, otherX, layout.strip.y), tool::RayColour(1, true));
    EXPECT_NE(tool::PixelAt(image, otherX, layout.strip.y), tool::RayColour(2, true));
    EXPECT_NE(tool::PixelAt(image, otherX, layout.strip.y), tool::RayColour(1, false));
    EXPECT_NE(tool::PixelAt(image, otherX, layout.strip.y), tool::RayColour(2, false));
  }
}

TEST(ExplainGolden, HalfOpenDoor) {
  test::Maze maze(test::ShowcaseLevel());
  LoadTestPalette();
  maze.AddDoor(7, 3, 64);
  test::ExpectMatchesGolden("explain-half-open-door", tool::DrawExplainPicture(DrawAndRecord({416, 250, 976})));
}

TEST(ExplainGolden, SomeColumnsOnTheIcyFloor) {
  test::TempDir dir;
  test::WriteDataSet(dir.path(), test::ShowcaseLevel());
  const test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"explain", "--at", "600,300,300", "--ice", "--columns", "40-180", "-o", "e.png"},
      dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  test::ExpectMatchesGolden("explain-pillars-ice-columns", tool::ReadPng(dir / "e.png"));
}

// The door (7, 5) is 64 units ahead of the start: Space after frame 1 opens
// it while the player turns left.
LevelMapRecord DoorAheadLevel() {
  LevelMapRecord level = test::ShowcaseLevel();
  test::Cell(level, 7, 5) = CellDoor;
  return level;
}
const char* const TurnAndOpen = "0 75\n1 57 185\n30 203\n40 1\n";

// Frame N is drawn from the state the pass before it left: the trace line of
// frame N - 1. Drawn from that state by hand, the frame explains the same.
TEST(ExplainTool, PlayedFrameIsExplainedFromTheStateItWasDrawnFrom) {
  test::TempDir dir;
  test::WriteDataSet(dir.path(), DoorAheadLevel());
  const test::PlayResult play = test::PlayHeadless(dir.path(), TurnAndOpen);
  ASSERT_EQ(play.exitCode, 0) << play.output;
  constexpr int Frame = 17;
  ASSERT_GT(play.trace.size(), size_t(Frame));
  const test::TraceRow& before = play.trace[Frame - 2];
  ASSERT_EQ(before.frame, Frame - 1);
  // Turning, the pose differs from frame to frame; the door is half open.
  ASSERT_NE(before.angle, play.trace[Frame - 1].angle);
  ASSERT_EQ(before.doors.size(), 1u);

  int cellX, cellY, slide, state;
  char comma;
  std::istringstream door(before.doors[0]);
  ASSERT_TRUE(door >> cellX >> comma >> cellY >> comma >> slide >> comma >> state);
  ASSERT_EQ(state, DoorOpening);
  ASSERT_GT(slide, 0);
  ASSERT_LT(slide, 128);

  for (bool floor : {true, false}) {
    SCOPED_TRACE(floor ? "textured floor" : "--nofloor");
    std::vector<std::string> args = {"explain", "--trace", "walk.keys", "--frame", std::to_string(Frame),
                                     "-o", "e.png"};
    if (!floor) args.push_back("--nofloor");
    const test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");  // the program's console stays out of it

    test::Maze maze(DoorAheadLevel());
    LoadTestPalette();
    maze.AddDoor(cellX, cellY, static_cast<uint8_t>(slide));
    const Pose pose{static_cast<int16_t>(before.x), static_cast<int16_t>(before.y),
                    static_cast<int16_t>(before.angle)};
    DrawFrame(pose.x, pose.y, pose.angle, floor);
    FrameRecord record = tool::RecordFrame(pose, floor);
    record.frame = Frame;
    const tool::RgbImage expected = tool::DrawExplainPicture(record);
    const tool::RgbImage actual = tool::ReadPng(dir / "e.png");
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    EXPECT_TRUE(actual.rgb == expected.rgb);
  }
}

TEST(ExplainTool, FrameAfterTheRunEndsIsAnError) {
  test::TempDir dir;
  test::WriteDataSet(dir.path(), DoorAheadLevel());
  std::ofstream(dir / "k.keys") << TurnAndOpen;
  const test::ToolRun run =
      test::RunTool(QVNTOOL_PATH, {"explain", "--trace", "k.keys", "--frame", "41", "-o", "e.png"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("k.keys: the run ends after frame 40, before frame 41"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "e.png"));
}

TEST(ExplainTool, MissingDataStopsWithTheProgramsError) {
  test::TempDir dir;
  const test::ToolRun run =
      test::RunTool(QVNTOOL_PATH, {"explain", "--at", "416,352,976", "-o", "e.png"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("qvntut8.map: file not found"), std::string::npos) << run.err;
}

TEST(ExplainTool, CommandLinesThatCannotBeCarriedOut) {
  const std::vector<std::vector<std::string>> bad = {
      {"--at", "416,352,976"},
      {"-o", "e.png"},
      {"--at", "416,352,976", "--trace", "k.keys", "--frame", "2", "-o", "e.png"},
      {"--trace", "k.keys", "-o", "e.png"},
      {"--at", "416,352,976", "--frame", "2", "-o", "e.png"},
      {"--trace", "k.keys", "--frame", "3", "--ice", "-o", "e.png"},
      {"--trace", "k.keys", "--frame", "0", "-o", "e.png"},
      {"--at", "416,352,976", "--columns", "9-3", "-o", "e.png"},
      {"--at", "416,352,976", "--columns", "0-218", "-o", "e.png"},
      {"--at", "416,352,976", "--columns", "x", "-o", "e.png"},
      {"--at", "416,352,976", "-o", "e.raw"},
      {"--at", "416,352,976", "--zoom", "-o", "e.png"},
      {"--json", "-o", "e.png"},
      {"--trace", "k.keys", "--json"},
  };
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  for (std::vector<std::string> args : bad) {
    args.insert(args.begin(), "explain");
    const test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    std::string line;
    for (const std::string& a : args) line += a + " ";
    EXPECT_EQ(run.exitCode, 2) << line << run.err;
    EXPECT_NE(run.err.find("usage: qvntool explain"), std::string::npos) << line << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "e.png")) << line;
  }
}

}  // namespace
}  // namespace qvn

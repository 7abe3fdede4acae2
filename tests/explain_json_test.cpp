// The explanation of a frame as data: the tracers' walks written down line
// by line give the same hits as the tracers, the JSON's hit points are the
// view cast's own, and the whole record is pinned at two poses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "raycast/tracers.h"
#include "raycast/viewcast.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tests/support/child_process.h"
#include "tests/support/golden.h"
#include "tests/support/maze.h"
#include "tests/support/play_run.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/explain/explanation_json.h"
#include "tools/explain/frame_explanation.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn {
namespace {

struct WalkCase {
  const char* name;
  bool xLines;
  int x, y, angle;
  int doorSlide;  // a door in cell (10, 6) with a record of this slide; -1: a wall there, -2: a shut door
  std::vector<int> lines;  // the lines examined, in order
  uint8_t code;
  uint16_t hitX, hitY;
  uint8_t texColumn;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const WalkCase WalkCases[] = {
    {"wall_ahead", true, 416, 352, 0, -1, {448, 512, 576}, 3, 576, 352, 64},
    {"shut_door", true, 416, 352, 0, -2, {448, 512, 576}, CellDoor, 608, 352, 64},
    {"door_slid_32", true, 416, 352, 0, 32, {448, 512, 576}, CellDoor, 608, 352, 32},
    // Through the open part of the door, on to the wall of the closed level.
    {"through_door_slid_68", true, 416, 352, 0, 68,
     {448, 512, 576, 640, 704, 768, 832, 896, 960, 1024, 1088, 1152, 1216, 1280, 1344, 1408, 1472, 1536, 1600,
      1664, 1728, 1792, 1856, 1920, 1984, 2048, 2112, 2176, 2240, 2304, 2368, 2432, 2496, 2560, 2624, 2688, 2752,
      2816, 2880, 2944, 3008, 3072, 3136, 3200, 3264, 3328, 3392, 3456, 3520, 3584, 3648, 3712, 3776, 3840, 3904,
      3968, 4032, 4096, 4160, 4224, 4288, 4352, 4416, 4480, 4544, 4608, 4672, 4736, 4800, 4864, 4928, 4992, 5056,
      5120, 5184, 5248, 5312, 5376, 5440, 5504, 5568, 5632, 5696, 5760, 5824, 5888, 5952, 6016, 6080, 6144, 6208,
      6272, 6336},
     1, 6336, 352, 64},
    // One unit short of Angle90 the first crossing lies far off the map: it
    // starts again from 0, in row 1 of the grid, the closed level's wall.
    {"first_crossing_off_the_map", true, 416, 352, 325, -1, {448}, 1, 448, 0, 0},
    {"along_y_lines", false, 416, 352, 326, -1, {384, 448, 512, 576, 640, 704, 768, 832, 896, 960, 1024, 1088,
     1152, 1216, 1280, 1344, 1408, 1472, 1536, 1600, 1664, 1728, 1792, 1856, 1920, 1984, 2048, 2112, 2176, 2240,
     2304, 2368, 2432, 2496, 2560, 2624, 2688, 2752, 2816, 2880, 2944, 3008, 3072, 3136, 3200, 3264, 3328, 3392,
     3456, 3520, 3584, 3648, 3712, 3776, 3840, 3904, 3968, 4032, 4096, 4160, 4224, 4288, 4352, 4416, 4480, 4544,
     4608, 4672, 4736, 4800, 4864, 4928, 4992, 5056, 5120, 5184, 5248, 5312, 5376, 5440, 5504, 5568, 5632, 5696,
     5760, 5824, 5888, 5952, 6016, 6080, 6144, 6208, 6272, 6336}, 1, 416, 6336, 64},
};

class TracerWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(TracerWalk, WritesDownEveryLineOfTheSameWalk) {
  const WalkCase& k = GetParam();
  test::Maze maze;
  if (k.doorSlide == -1) maze.Set(10, 6, 3);
  if (k.doorSlide <= -2 || k.doorSlide >= 0) maze.Set(10, 6, CellDoor);
  if (k.doorSlide >= 0) maze.AddDoor(10, 6, static_cast<uint8_t>(k.doorSlide));

  TraceHit plain{}, walked{};
  TraceWalk walk;
  auto within = k.xLines ? TraceXLinesWithin : TraceYLinesWithin;
  auto walker = k.xLines ? TraceXLinesWalked : TraceYLinesWalked;
  const uint8_t code = within(int16_t(k.x), int16_t(k.y), int16_t(k.angle), UnlimitedReach, plain);
  ASSERT_EQ(walker(int16_t(k.x), int16_t(k.y), int16_t(k.angle), walked, walk), code);
  EXPECT_EQ(code, k.code);
  EXPECT_EQ(walked.hitX, k.hitX);
  EXPECT_EQ(walked.hitY, k.hitY);
  EXPECT_EQ(walked.texColumn, k.texColumn);
  EXPECT_EQ(walked.hitX, plain.hitX);
  EXPECT_EQ(walked.hitY, plain.hitY);
  EXPECT_EQ(walked.cellX, plain.cellX);
  EXPECT_EQ(walked.cellY, plain.cellY);
  EXPECT_EQ(walked.texColumn, plain.texColumn);

  ASSERT_EQ(walk.count, int(k.lines.size()));
  const bool offMap = walk.firstCrossing < 0 || walk.firstCrossing > MapUnits;
  for (int i = 0; i < walk.count; ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const WalkLine& l = walk.lines[i];
    EXPECT_EQ(l.line, k.lines[i]);
    const double crossing = (offMap ? 0.0 : walk.firstCrossing) + i * walk.crossingStep;
    EXPECT_EQ(l.crossing, crossing);
    EXPECT_EQ(l.rounded, std::nearbyint(l.crossing));
    // The cell beyond the line in the ray's direction, at the rounded crossing.
    const int lineCell = l.line / 64 + (walk.towardIncreasing ? 1 : 0), crossCell = l.rounded / 64 + 1;
    EXPECT_EQ(k.xLines ? l.cellX : l.cellY, lineCell);
    EXPECT_EQ(k.xLines ? l.cellY : l.cellX, l.corner ? crossCell - 1 : crossCell);
    EXPECT_EQ(l.code, maze.At(l.cellX, l.cellY));
    if (l.code == CellDoor) {
      EXPECT_EQ(l.doorCrossing, l.crossing + walk.crossingStep / 2);
      EXPECT_EQ(l.doorRounded, std::nearbyint(l.doorCrossing));
      EXPECT_EQ(l.doorNumber, k.doorSlide >= 0 ? 1 : 0);
      EXPECT_EQ(l.doorSlide, k.doorSlide >= 0 ? k.doorSlide : 0);
      EXPECT_EQ(l.passed, k.doorSlide > 64);
    }
    // Only the last line met what stopped the walk.
    if (i + 1 < walk.count && !l.passed) {
      EXPECT_EQ(l.code, CellEmpty);
    }
  }
  const WalkLine& last = walk.lines[walk.count - 1];
  EXPECT_EQ(last.cellX, walked.cellX);
  EXPECT_EQ(last.cellY, walked.cellY);
  EXPECT_EQ(maze.At(10, 6), k.doorSlide == -1 ? 3 : CellDoor);  // a passed door is shut again
}

INSTANTIATE_TEST_SUITE_P(Cases, TracerWalk, ::testing::ValuesIn(WalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At a grid corner the lower neighbour is taken when it is not empty.
TEST(TracerWalk, MarksTheCornerRule) {
  test::Maze maze;
  maze.Set(9, 5, 2);
  // From (448, 384) at 1302 - 163 (about -45 degrees) the ray meets x = 512 at y = 320.
  TraceHit hit{};
  TraceWalk walk;
  const int16_t angle = 1302 - 163;
  ASSERT_NE(TraceXLinesWalked(448, 384, angle, hit, walk), 0);
  ASSERT_GE(walk.count, 1);
  const WalkLine& l = walk.lines[0];
  EXPECT_EQ(l.line, 512);
  ASSERT_EQ(l.rounded % 64, 0) << l.crossing;
  EXPECT_TRUE(l.corner);
  EXPECT_EQ(l.cellY, l.rounded / 64);
  EXPECT_EQ(l.code, 2);
}

// The pieces of one column's JSON record, split at each column's start.
std::vector<std::string> ColumnTexts(const std::string& json) {
  // A column's record is an element of the array, not the "from" or "to" of a height.
  const std::string start = "{\"column\":";
  std::vector<size_t> starts;
  for (size_t at = json.find(start); at != std::string::npos; at = json.find(start, at + 1))
    if (at > 0 && (json[at - 1] == '[' || json[at - 1] == ',')) starts.push_back(at);
  std::vector<std::string> columns;
  for (size_t i = 0; i < starts.size(); ++i)
    columns.push_back(json.substr(starts[i], i + 1 < starts.size() ? starts[i + 1] - starts[i] : std::string::npos));
  return columns;
}

struct PoseCase {
  const char* name;
  int16_t x, y, angle;
  int doorSlide;  // a record for the showcase's door (7, 3); -1 for none
};
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

const PoseCase PoseCases[] = {
    {"start", 416, 352, 976, -1},         {"pillars", 600, 300, 300, -1},
    {"corner", 200, 720, 1200, -1},       {"column0_at_angle0", 416, 352, 108, -1},
    {"half_open_door", 416, 250, 976, 64}, {"through_the_open_door", 416, 250, 976, 100},
};

class ExplainJson : public ::testing::TestWithParam<PoseCase> {};

TEST_P(ExplainJson, HitPointsAndHeightsAreTheViewCastsOwn) {
  const PoseCase& k = GetParam();
  test::Maze maze(test::ShowcaseLevel());
  if (k.doorSlide >= 0) maze.AddDoor(7, 3, static_cast<uint8_t>(k.doorSlide));
  DrawFrame(k.x, k.y, k.angle, true);
  const std::string json = tool::ExplanationJson(tool::ExplainFrame(k.x, k.y, k.angle, true));
  const std::vector<std::string> columns = ColumnTexts(json);
  ASSERT_EQ(columns.size(), size_t(ViewColumns));
  const ViewCastDetail& cast = LastViewCast();
  for (int c = 0; c < ViewColumns; ++c) {
    SCOPED_TRACE("column " + std::to_string(c));
    const ColumnHit& h = ColumnHits[c];
    ASSERT_NE(h.HitCode, 0);
    const std::string hit = "\"hit\":{\"code\":" + std::to_string(h.HitCode) + ",\"x\":" +
                            std::to_string(cast.HitX[c]) + ",\"y\":" + std::to_string(cast.HitY[c]) +
                            ",\"cell\":[" + std::to_string(h.HitCellX) + "," + std::to_string(h.HitCellY) +
                            "],\"side\":" + std::to_string(h.Side) + ",\"texColumn\":" +
                            std::to_string(h.TexColumn) + ",\"distance\":" + std::to_string(h.Distance) + "}";
    EXPECT_NE(columns[c].find(hit), std::string::npos) << columns[c].substr(0, 400);
    EXPECT_NE(columns[c].find("\"value\":" + std::to_string(h.Height) + ","), std::string::npos);
    EXPECT_NE(columns[c].find(std::string("\"exact\":") + (tool::HeightIsExact(cast, c) ? "true" : "false")),
              std::string::npos);
    EXPECT_NE(columns[c].find(std::string("\"winner\":\"") + (h.Side == 2 ? "y" : "x") + "\""),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, ExplainJson, ::testing::ValuesIn(PoseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A door that is half open: both tracers' walks, the door's test at its
// middle line, the door table, and the runs around it.
TEST(ExplainJsonGolden, HalfOpenDoor) {
  test::Maze maze(test::ShowcaseLevel());
  maze.AddDoor(7, 3, 64);
  DrawFrame(416, 250, 976, true);
  test::ExpectMatchesGoldenText("explain-half-open-door.json",
                                tool::ExplanationJson(tool::ExplainFrame(416, 250, 976, true)));
}

// The icy floor's slot, written by the command on a data set, for some columns.
TEST(ExplainJsonGolden, IcyFloorFromTheCommand) {
  test::TempDir dir;
  test::WriteDataSet(dir.path(), test::ShowcaseLevel());
  const test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"explain", "--at", "600,300,300", "--ice", "--columns", "90-130", "--json", "-o", "e.json"},
      dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  const std::string json = test::ReadText(dir / "e.json");
  EXPECT_NE(json.find("\"floorSlot\":7,"), std::string::npos);
  test::ExpectMatchesGoldenText("explain-pillars-ice.json", json);
}

// A frame of a key script, explained on standard output, is the frame drawn
// by hand from the state the pass before it left.
TEST(ExplainJsonTool, PlayedFrameOnStandardOutput) {
  LevelMapRecord level = test::ShowcaseLevel();
  test::Cell(level, 7, 5) = CellDoor;
  test::TempDir dir;
  test::WriteDataSet(dir.path(), level);
  const test::PlayResult play = test::PlayHeadless(dir.path(), "0 75\n1 57 185\n30 203\n40 1\n");
  ASSERT_EQ(play.exitCode, 0) << play.output;
  constexpr int Frame = 17;
  const test::TraceRow& before = play.trace[Frame - 2];
  ASSERT_EQ(before.doors.size(), 1u);
  int cellX, cellY, slide;
  char comma;
  std::istringstream door(before.doors[0]);
  ASSERT_TRUE(door >> cellX >> comma >> cellY >> comma >> slide);

  const test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"explain", "--trace", "walk.keys", "--frame", std::to_string(Frame), "--json"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  test::Maze maze(level);
  maze.AddDoor(cellX, cellY, static_cast<uint8_t>(slide));
  const int16_t x = int16_t(before.x), y = int16_t(before.y), angle = int16_t(before.angle);
  DrawFrame(x, y, angle, true);
  tool::FrameExplanation e = tool::ExplainFrame(x, y, angle, true);
  e.frame = Frame;
  EXPECT_EQ(run.out, tool::ExplanationJson(e));
}

TEST(JsonNumber, ShortestTextThatReadsBackTheSame) {
  for (double v : {0.0, 1.0, -2.5, 664.6425218971793, 0.1, 1e300, -56.571964964512986, 0.30885300000000001})
    EXPECT_EQ(std::strtod(tool::JsonNumber(v).c_str(), nullptr), v) << tool::JsonNumber(v);
  EXPECT_EQ(tool::JsonNumber(0.1), "0.1");
  EXPECT_EQ(tool::JsonNumber(352.0), "352");
}

}  // namespace
}  // namespace qvn

// qvntool bench as a user runs it. Only what it reports is checked, never how
// fast anything is.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

// Starts the tool as a child process in a temporary directory and judges it by exit code, standard
// output and error text. The data set has to be written there before a run that is meant to
// succeed. Table reports go through ReadTable, and their rows are then read field by field as
// numbers, so a changed column breaks the tests while a changed time does not. Option errors are
// told from missing data by the exit code, 2 against 1.
TEST(BenchTool, ReportsEveryPartOfTheFramesItDrew) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  struct Case {
    std::vector<std::string> args;
    std::string heading, fill;
  };
  const Case cases[] = {
      {{"--frames", "3"}, "3 frames from 416,352,976 in ", "floor and ceiling"},
      {{"--frames", "2", "--at", "3000,3000,10", "--nofloor"}, "2 frames from 3000,3000,10 in ",
       "flat fill"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "bench");
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
    // report begins with the heading. The heading stops after "in " because a measured time
    // follows.
    EXPECT_EQ(run.out.rfind(c.heading, 0), 0u) << run.out;
    // The spaces around a part tie it to an indented label, so the word inside other text does not
    // count.
    for (const std::string& part :
         {std::string("view cast"), c.fill, std::string("walls"), std::string("copy to video memory")})
      EXPECT_NE(run.out.find("  " + part + " "), std::string::npos) << part << "\n" << run.out;
  }
}

// A report's table: its heading, the line naming the columns, and a line a pose.
struct Table {
  std::string heading, columns;
  std::vector<std::string> rows;
};

// Output that is too short leaves strings empty or rows missing instead of failing here, so
// callers check the number of rows before they index them. An empty line would count as a row.
Table ReadTable(const std::string& out) {
  Table table;
  std::istringstream lines(out);
  std::getline(lines, table.heading);
  std::getline(lines, table.columns);
  for (std::string line; std::getline(lines, line);) table.rows.push_back(line);
  return table;
}

TEST(BenchTool, SweepGoesFromAWallToTheLongestView) {
  test::TempDir dir;
  LevelMapRecord level = test::ClosedLevel();
  for (int x = 20; x <= 80; x += 10) test::Cell(level, x, 50) = 3;  // some pillars
  test::WriteDataSet(dir.path(), level);
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"bench", "--sweep", "--frames", "2"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Table table = ReadTable(run.out);
  EXPECT_EQ(table.heading.rfind("9 poses from a wall to the longest view, 2 frames each", 0), 0u) << run.out;
  EXPECT_NE(table.columns.find("ray"), std::string::npos) << table.columns;
  std::vector<double> rays;
  for (const std::string& line : table.rows) {
    std::istringstream fields(line);
    std::string pose;
    double ray, cast, floor, walls, copy, frame;
    // Extraction stops at the first field that is missing or not a number, so this fails unless a
    // pose without spaces and six figures are there.
    ASSERT_TRUE(fields >> pose >> ray >> cast >> floor >> walls >> copy >> frame) << line;
    rays.push_back(ray);
  }
  // Has to be an ASSERT: front() and back() below are undefined on an empty vector.
  ASSERT_EQ(rays.size(), 9u) << run.out;
  EXPECT_TRUE(std::is_sorted(rays.begin(), rays.end())) << run.out;
  // Cells are 64 units wide, so the first ray ends within one cell's width, while 3000 units below
  // is nearly 47 cells.
  EXPECT_LT(rays.front(), 64) << "the first pose stands at a wall";
  EXPECT_GT(rays.back(), 3000) << "the last looks across the open map";
}

// Beside the fill limit and the textbook caster the build makes: their
// times and the frame's ratios to them, every figure a time.
TEST(BenchTool, AgainstTheYardsticksReportsTheirTimesAndTheRatios) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  const std::string yardsticks = QVN_BINARY_DIR "/bench";
  test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"bench", "--against", yardsticks, "--frames", "3", "--rounds", "2", "--no-window"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Table table = ReadTable(run.out);
  EXPECT_EQ(table.heading.rfind("3 frames from 416,352,976, 2 rounds", 0), 0u) << run.out;
  EXPECT_NE(table.columns.find("/textbook"), std::string::npos) << table.columns;
  ASSERT_EQ(table.rows.size(), 1u) << run.out;
  std::istringstream fields(table.rows[0]);
  std::string pose;
  double figures[10];
  fields >> pose;
  for (double& f : figures) ASSERT_TRUE(fields >> f) << table.rows[0];
  EXPECT_EQ(pose, "416,352,976");
  // Indices count from 0 after the pose. The other five figures need only be numbers and may be 0.
  for (int i : {2, 6, 7, 8, 9}) EXPECT_GT(figures[i], 0) << i << ": " << table.rows[0];

  run = test::RunTool(QVNTOOL_PATH, {"bench", "--against", (dir.path() / "none").string(), "--frames", "1"}, dir.path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("qvn_limit"), std::string::npos) << run.err;
}

TEST(BenchTool, BadOptionsAndMissingDataAreErrors) {
  test::TempDir dir;
  // The first list names its type because nested braces alone give the loop nothing to deduce. No
  // data set is written, yet these runs exit with 2 and not 1: options are judged before data is
  // looked for.
  for (std::vector<std::string> args : {std::vector<std::string>{"bench", "--frames", "0"},
                                        {"bench", "--frames", "12x"}, {"bench", "--at", "1,2"},
                                        {"bench", "--fast"}, {"bench", "--sweep", "--at", "1,2,3"},
                                        {"bench", "--against", "x", "--pace"}, {"bench", "--rounds", "0"}}) {
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 2) << args.back();
    EXPECT_NE(run.err.find("usage: qvntool bench"), std::string::npos) << run.err;
  }
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"bench"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("qvntut8.map: file not found"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qvn

// Frames of the small test data set pinned as PNG pictures under
// tests/golden, compared pixel for pixel (tests/support/golden.h).
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/maze.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/png_image.h"

namespace qvn {
namespace {

struct Pose {
  const char* name;
  const char* at;
  std::vector<std::string> flags;
};

void PrintTo(const Pose& pose, std::ostream* os) { *os << pose.name; }

const Pose Poses[] = {
    {"start", "416,352,976", {}},                  // the wall of row 3 with its door
    {"start-nofloor", "416,352,976", {"--nofloor"}},
    {"pillars-ice", "600,300,300", {"--ice"}},     // across the room to the pillars
    {"close-wall", "560,236,900", {}},             // slices taller than the window
    {"corner", "200,720,1200", {}},
};

class GoldenImages : public ::testing::TestWithParam<Pose> {};

TEST_P(GoldenImages, FrameMatchesPixelForPixel) {
  const Pose& pose = GetParam();
  test::TempDir dir;
  test::WriteDataSet(dir.path(), test::ShowcaseLevel());
  std::vector<std::string> args = {"render", "--at", pose.at, "-o", "frame.png"};
  args.insert(args.end(), pose.flags.begin(), pose.flags.end());
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  test::ExpectMatchesGolden(pose.name, tool::ReadPng(dir / "frame.png"));
}

INSTANTIATE_TEST_SUITE_P(Poses, GoldenImages, ::testing::ValuesIn(Poses),
                         [](const ::testing::TestParamInfo<Pose>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace qvn

// Frames of the small test data set pinned as PNG pictures under
// tests/golden, compared pixel for pixel (tests/support/golden.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/support/golden.h"
#include "tests/support/maze.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/pictures/png_image.h"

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

std::string TestName(std::string name) {
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Poses, GoldenImages, ::testing::ValuesIn(Poses),
                         [](const ::testing::TestParamInfo<Pose>& info) {
                           return TestName(info.param.name);
                         });

// Frames of played key scripts, as the program presented them.
struct ScriptedFrame {
  const char* name;
  const char* keys;
  int frame;
};

void PrintTo(const ScriptedFrame& shot, std::ostream* os) { *os << shot.name; }

const ScriptedFrame ScriptedFrames[] = {
    // Up to the door, Space, then a turn to the left while it slides: frame
    // 40 shows it half open (slide 64), seen at an angle.
    {"door-half-open", "0 224 72\n24 57 185\n26 224 200\n27 224 75\n33 224 203\n41 1\n", 40},
};

class GoldenPlayedFrames : public ::testing::TestWithParam<ScriptedFrame> {};

TEST_P(GoldenPlayedFrames, FrameMatchesPixelForPixel) {
  const ScriptedFrame& shot = GetParam();
  test::TempDir dir;
  test::WriteDataSet(dir.path(), test::ShowcaseLevel());
  test::WriteBytes(dir / "keys.txt", test::Bytes(shot.keys, shot.keys + std::strlen(shot.keys)));
  test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"play", "--headless", "--demo", "keys.txt", "--dump", "dump"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  char raw[16];
  std::snprintf(raw, sizeof raw, "%06d.raw", shot.frame);
  const test::Bytes page = test::ReadBytes(dir / "dump" / raw);
  const test::Bytes dac = test::ReadBytes(dir / "dump" / "palette.dac");
  ASSERT_EQ(page.size(), 64000u) << "frame " << shot.frame << " was not presented";
  ASSERT_EQ(dac.size(), 768u);
  test::ExpectMatchesGolden(shot.name, tool::IndexedToRgb(page.data(), 320, 200, dac.data()));
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenPlayedFrames, ::testing::ValuesIn(ScriptedFrames),
                         [](const ::testing::TestParamInfo<ScriptedFrame>& info) {
                           return TestName(info.param.name);
                         });

}  // namespace
}  // namespace qvn

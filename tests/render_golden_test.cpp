// Frames of the small test data set pinned as PNG pictures under
// tests/golden, compared pixel for pixel. On a difference the actual frame
// and a diff picture go to the build tree. scripts/accept-golden stores the
// current frames as the new golden pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/support/maze.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/png_image.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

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

// Different pixels in red over a dimmed copy of the golden picture.
tool::RgbImage DiffImage(const tool::RgbImage& golden, const tool::RgbImage& actual) {
  tool::RgbImage diff = golden;
  for (size_t i = 0; i + 2 < diff.rgb.size(); i += 3) {
    const bool same = golden.rgb[i] == actual.rgb[i] && golden.rgb[i + 1] == actual.rgb[i + 1] &&
                      golden.rgb[i + 2] == actual.rgb[i + 2];
    if (same) {
      const uint8_t grey = uint8_t((golden.rgb[i] + golden.rgb[i + 1] + golden.rgb[i + 2]) / 12);
      diff.rgb[i] = diff.rgb[i + 1] = diff.rgb[i + 2] = grey;
    } else {
      diff.rgb[i] = 255;
      diff.rgb[i + 1] = diff.rgb[i + 2] = 0;
    }
  }
  return diff;
}

// The frame in `png` against tests/golden/NAME.png, or stored as it with
// QVN_ACCEPT_GOLDEN set.
void ExpectGolden(const std::string& name, const fs::path& png) {
  const tool::RgbImage actual = tool::ReadPng(png);
  const fs::path golden = fs::path(QVN_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  if (std::getenv("QVN_ACCEPT_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    fs::copy_file(png, golden, fs::copy_options::overwrite_existing);
    std::printf("accepted %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; scripts/accept-golden creates it";
  const tool::RgbImage expected = tool::ReadPng(golden);
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  if (actual.rgb == expected.rgb) return;

  size_t differing = 0;
  for (size_t i = 0; i < actual.rgb.size(); i += 3)
    if (!std::equal(&actual.rgb[i], &actual.rgb[i] + 3, &expected.rgb[i])) ++differing;
  const fs::path out = fs::path(QVN_BINARY_DIR) / "golden";
  fs::create_directories(out);
  const fs::path actualFile = out / (name + ".actual.png");
  const fs::path diffFile = out / (name + ".diff.png");
  fs::copy_file(png, actualFile, fs::copy_options::overwrite_existing);
  tool::WritePng(diffFile, DiffImage(expected, actual));
  ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden
                << "\n  actual: " << actualFile << "\n  diff:   " << diffFile
                << "\n  if the change is intended: scripts/accept-golden";
}

class GoldenImages : public ::testing::TestWithParam<Pose> {};

TEST_P(GoldenImages, FrameMatchesPixelForPixel) {
  const Pose& pose = GetParam();
  test::TempDir dir;
  test::WriteDataSet(dir.path(), test::ShowcaseLevel());
  std::vector<std::string> args = {"render", "--at", pose.at, "-o", "frame.png"};
  args.insert(args.end(), pose.flags.begin(), pose.flags.end());
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectGolden(pose.name, dir / "frame.png");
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
  tool::WritePng(dir / "frame.png", tool::IndexedToRgb(page.data(), 320, 200, dac.data()));
  ExpectGolden(shot.name, dir / "frame.png");
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenPlayedFrames, ::testing::ValuesIn(ScriptedFrames),
                         [](const ::testing::TestParamInfo<ScriptedFrame>& info) {
                           return TestName(info.param.name);
                         });

}  // namespace
}  // namespace qvn

#include "shell/driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "control/keyboard.h"
#include "shell/framebuffer.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

using test::CapturePlatform;
using test::InstallHeadless;
using test::TempDir;
using test::WriteDataSet;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDataSet(dir.path()); }
  std::unique_ptr<CapturePlatform> Start(std::vector<std::string> args = {}) {
    auto platform = InstallHeadless(dir.path(), std::move(args));
    platform->SetDemo({});
    return platform;
  }
  TempDir dir;
};

TEST(IntroductionText, IsTheTwentyThreeLinesAsWritten) {
  const std::vector<std::string> lines = IntroductionLines();
  ASSERT_EQ(lines.size(), 23u);
  const std::string six(6, ' ');
  EXPECT_EQ(lines[0], six + std::string(64, '*'));
  EXPECT_EQ(lines[1], six + "*" + std::string(62, ' ') + "*");
  EXPECT_EQ(lines[2], "      *             3D ENGINE - ADVANCED QUARTENMOOR STYLE           *");
  EXPECT_EQ(lines[3], "      *                      by : Brannoveth                         *");
  EXPECT_EQ(lines[4], lines[1]);
  EXPECT_EQ(lines[5], lines[0]);
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(lines[i].size(), 70u) << i;
  for (int i : {6, 11, 18, 20}) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[7], "      Hiya!");
  EXPECT_EQ(lines[8], "      Welcome to the Kestrune Programming Tips #8");
  EXPECT_EQ(lines[9], "      This one is on advanced raycasting.");
  EXPECT_EQ(lines[10], "      Not much to be said about this program. Controls :");
  EXPECT_EQ(lines[12], "      Movement  : Arrow keys");
  EXPECT_EQ(lines[13], "      Open door : Space");
  EXPECT_EQ(lines[14], "      Quit game : ESC");
  EXPECT_EQ(lines[15], "      In the last minute I decided to add a fun little feature in the");
  EXPECT_EQ(lines[16], "      sample program - namely the ICE effect! During play press 'I' to");
  EXPECT_EQ(lines[17], "      toggle between normal and icy floor :)");
  EXPECT_EQ(lines[19], "      Start the program with 'QVNTUT8.EXE -nofloor' to remove floor/ceil.");
  EXPECT_EQ(lines[21], "      Have fun ! ");
  EXPECT_EQ(lines[22], "      Brannoveth^Kestrune                  Press a key...");
}

TEST(StatisticsText, ReportsFramesAndRateToTwoDecimals) {
  struct Case {
    int32_t frames, ticks;
    const char* rate;
  } cases[] = {
      {100, 182, "10.00"},   // 100 frames in 10 seconds
      {3527, 1820, "35.27"},
      {1, 1, "18.20"},
      {2, 3, "12.13"},       // 12.1333...
      {1, 0, "0.00"},        // shorter than one tick: no measurable rate
      {0, 5, "0.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(StatisticsLines(c.frames, c.ticks)),
              "All done... \nCU in my next tutorial - Brannoveth^QVN\n\n" +
                  std::to_string(c.frames) + " frames rendered...\n" + c.rate +
                  " Frames per second.\n")
        << c.frames << " " << c.ticks;
  }
}

TEST_F(DriverTest, ConsoleShowsIntroductionProgressAndStatistics) {
  auto platform = Start();
  platform->ticks = {1000, 1182};
  EXPECT_EQ(RunProgram(), 0);
  const std::string progress =
      "Calculating fisheye table\nCalculating Ynext table\nCalculating Xnext table\n"
      "Calculating Tangens table\nCalculating Height table\nCalculating Floor InvCos Table\n"
      "Calculating Floor Row Table\nCalculating Floor Sinus Table\n"
      "Calculating Floor Cosinus Table\nDone calculating tables...\n";
  EXPECT_EQ(platform->console, Joined(IntroductionLines()) + progress +
                                   Joined(StatisticsLines(1, 182)));
  EXPECT_EQ(platform->clears, 1);
  EXPECT_EQ(platform->errors, "");
  EXPECT_EQ(platform->modes, (std::vector<uint8_t>{VideoModeGraphics, VideoModeText}));
  EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler());
}

TEST_F(DriverTest, OnlyAnExactFirstArgumentSelectsTheFlatFill) {
  struct Case {
    std::vector<std::string> args;
    bool floorEnabled;
  } cases[] = {
      {{}, true},
      {{"-nofloor"}, false},
      {{"-NOFLOOR"}, true},
      {{"-nofloor2"}, true},
      {{"nofloor"}, true},
      {{"-nofloo"}, true},
      {{""}, true},
      {{"x", "-nofloor"}, true},
      {{"-nofloor", "x"}, false},
  };
  for (const Case& c : cases) {
    auto platform = Start(c.args);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(FloorEnabled, c.floorEnabled) << ::testing::PrintToString(c.args);
  }
}

TEST_F(DriverTest, EscWhileLoadingGivesExactlyOneFrame) {
  auto platform = Start();
  platform->SetDemo(ParseKeyScript("0 1", "keys"));
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(FrameCount, 1);
  EXPECT_EQ(platform->PresentedFrames(), 1u);
  EXPECT_NE(platform->console.find("\n1 frames rendered...\n"), std::string::npos);
}

TEST_F(DriverTest, ThePassInWhichEscArrivesIsCompleted) {
  auto platform = Start();
  platform->SetDemo(ParseKeyScript("3 1\n", "keys"));
  std::vector<int32_t> passes;
  RunHooks hooks;
  hooks.afterPass = [&] { passes.push_back(FrameCount); };
  EXPECT_EQ(RunProgram(hooks), 0);
  EXPECT_EQ(passes, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(platform->PresentedFrames(), 3u);
}

TEST_F(DriverTest, WithoutEscTheScriptEndsOneFrameAfterItsLastFrame) {
  auto platform = Start();
  platform->SetDemo(ParseKeyScript("4 72\n6 200\n", "keys"));
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(FrameCount, 7);
}

TEST_F(DriverTest, ShutdownReleasesTablesAndFrameBufferWithTheirSizes) {
  auto platform = Start();
  EXPECT_EQ(RunProgram(), 0);
  std::vector<size_t> released;
  for (const Platform::BlockEvent& e : platform->BlockLog())
    if (!e.allocated) released.push_back(e.size);
  // The palette's buffer goes first, during start-up.
  EXPECT_EQ(released, (std::vector<size_t>{768, 15368, 15368, 15368, 18102, 7684, 7684, 64000}));
  EXPECT_EQ(FrameBuffer, nullptr);
}

// Failures before the handler is installed stop in text mode with nothing to restore.
TEST_F(DriverTest, LevelFailuresStopInTextMode) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    int code;
    const char* report;
  } cases[] = {
      {"missing", [](const auto& d) { std::filesystem::remove(d / "qvntut8.map"); }, 2,
       "Runtime error 2: qvntut8.map: file not found\n"},
      {"one byte short",
       [](const auto& d) {
         test::Bytes level = test::LevelBytes(test::ClosedLevel());
         level.pop_back();
         test::WriteBytes(d / "qvntut8.map", level);
       },
       100, "Runtime error 100: qvntut8.map: file ends before the bytes to be read\n"},
  };
  for (const Case& c : cases) {
    c.damage(dir.path());
    auto platform = Start();
    EXPECT_EQ(RunProgram(), c.code) << c.name;
    EXPECT_EQ(platform->errors, c.report) << c.name;
    EXPECT_TRUE(platform->modes.empty()) << c.name;
    EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler()) << c.name;
    EXPECT_EQ(platform->console.find("frames rendered"), std::string::npos) << c.name;
    WriteDataSet(dir.path());
  }
}

TEST_F(DriverTest, AFailureInGraphicsModeRestoresKeyboardAndTextModeFirst) {
  std::filesystem::remove(dir / "QVNTEX7.VGA");
  auto platform = Start();
  EXPECT_EQ(RunProgram(), 2);
  EXPECT_EQ(platform->errors, "Runtime error 2: QVNTEX7.VGA: file not found\n");
  EXPECT_EQ(platform->modes, (std::vector<uint8_t>{VideoModeGraphics, VideoModeText}));
  EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler());
  EXPECT_EQ(platform->PresentedFrames(), 0u);
}

TEST_F(DriverTest, OutOfMemoryStopsWith203) {
  struct Case {
    size_t available;
    bool graphics;  // whether the failure came after the graphics mode was set
  } cases[] = {
      {15368 * 2, false},            // the third table block does not fit
      {3 * 15368 + 18102 + 2 * 7684 + 1000, true},  // the frame buffer does not fit
  };
  for (const Case& c : cases) {
    auto platform = Start();
    platform->SetMemoryAvailable(c.available);
    EXPECT_EQ(RunProgram(), 203);
    EXPECT_EQ(platform->errors, "Runtime error 203: out of memory\n");
    EXPECT_EQ(!platform->modes.empty(), c.graphics);
    EXPECT_EQ(platform->VideoMode(), VideoModeText);
    EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler());
  }
}

TEST_F(DriverTest, KeysHeldWhileLoadingAreInEffectAtTheFirstPass) {
  auto platform = Start();
  platform->SetDemo(ParseKeyScript("0 72 23\n", "keys"));
  bool checked = false;
  RunHooks hooks;
  hooks.afterPass = [&] {
    if (FrameCount == 1) {
      EXPECT_EQ(MoveInput.load(), 1);
      EXPECT_TRUE(IceMode);
      EXPECT_EQ(FloorTexture, FloorSlotIcy);
      checked = true;
    }
  };
  EXPECT_EQ(RunProgram(hooks), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace qvn

// The lesson page's engine, natively: stepped a frame at a time with a key
// script's bytes it draws the program's own frames; stepping back and forward
// again shows the same frames; keys on a frame stepped back to start a new
// run; every frame explains as qvntool explain --json explains it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/quiet.h"
#include "shell/driver.h"
#include "tests/support/child_process.h"
#include "tests/support/maze.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/explain/explanation_json.h"
#include "tools/lesson/lesson.h"
#include "world/framebuffer.h"
#include "world/level.h"

namespace qvn {
namespace {

using Page = std::vector<uint8_t>;

// Walk up to the door (7, 5) of the showcase, open it, walk through and turn.
const char* const Script =
    "0 224 72\n20 224 200\n22 57 185\n40 224 72\n70 224 200 224 77\n90 224 205 23 151\n110 224 72\n130 224 200\n";
constexpr int Frames = 140;

LevelMapRecord DoorLevel() {
  LevelMapRecord level = test::ShowcaseLevel();
  test::Cell(level, 7, 5) = CellDoor;
  return level;
}

// The script's bytes by the frame after whose presentation they arrive.
std::map<int, std::vector<uint8_t>> Events() {
  std::map<int, std::vector<uint8_t>> events;
  std::istringstream in(Script);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int frame, code;
    words >> frame;
    while (words >> code) events[frame].push_back(static_cast<uint8_t>(code));
  }
  return events;
}

// The program's own frames of the script, as a platform presents them.
class FrameKeeper final : public Platform {
 public:
  int ConsoleWrite(std::string_view) override { return 0; }
  std::vector<Page> frames;

 protected:
  void Show() override { frames.emplace_back(VideoMemory(), VideoMemory() + VideoMemorySize); }
};

std::vector<Page> ProgramFrames(const std::filesystem::path& dir) {
  KeyScript script;
  for (const auto& [frame, codes] : Events())
    for (uint8_t code : codes) script.events.push_back({static_cast<uint32_t>(frame), code});
  script.events.push_back({Frames, 1});
  FrameKeeper platform;
  platform.SetDataDirectory(dir);
  platform.SetDemo(script);
  InstallPlatform(&platform);
  ResetProgramState();
  EXPECT_EQ(RunProgram(), 0);
  InstallPlatform(nullptr);
  return platform.frames;
}

Page Shown() { return Page(FrameBuffer, FrameBuffer + PageSize); }

class LessonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteDataSet(dir.path(), DoorLevel());
    program = ProgramFrames(dir.path());
    ASSERT_EQ(program.size(), size_t(Frames));
    platform.SetDataDirectory(dir.path());
    InstallPlatform(&platform);
    tool::StartLesson(true);
  }
  void TearDown() override { InstallPlatform(nullptr); }

  // Plays frames 1 .. last, the script's bytes while each frame is shown (those
  // of frame 0 while frame 1 is), checking each frame against the program's.
  void PlayTo(int last) {
    const auto events = Events();
    for (int frame = 1;; ++frame) {
      ASSERT_EQ(tool::LessonFrame(), frame);
      ASSERT_TRUE(Shown() == program[frame - 1]) << "frame " << frame;
      if (frame == 1) Deliver(events, 0);
      Deliver(events, frame);
      if (frame == last) return;
      tool::LessonForward();
    }
  }

  static void Deliver(const std::map<int, std::vector<uint8_t>>& events, int frame) {
    if (auto it = events.find(frame); it != events.end())
      for (uint8_t b : it->second) tool::LessonKey(b);
  }

  test::TempDir dir;
  std::vector<Page> program;
  QuietPlatform platform;
};

TEST_F(LessonTest, StepsThroughTheProgramsFramesAndBackAgain) {
  PlayTo(Frames);
  // Back to frame 10 and forward again: the same frames, keys and all.
  for (int frame = Frames - 1; frame >= 10; --frame) {
    ASSERT_TRUE(tool::LessonBack());
    ASSERT_EQ(tool::LessonFrame(), frame);
    ASSERT_TRUE(Shown() == program[frame - 1]) << "back at frame " << frame;
  }
  for (int frame = 11; frame <= Frames; ++frame) {
    tool::LessonForward();
    ASSERT_EQ(tool::LessonFrame(), frame);
    ASSERT_TRUE(Shown() == program[frame - 1]) << "forward again at frame " << frame;
  }
  EXPECT_EQ(tool::LessonLastFrame(), Frames);
  // Past the last frame shown, the world goes on.
  tool::LessonForward();
  EXPECT_EQ(tool::LessonFrame(), Frames + 1);
  while (tool::LessonBack()) {
  }
  EXPECT_EQ(tool::LessonFrame(), 1);
  EXPECT_TRUE(Shown() == program[0]);
}

TEST_F(LessonTest, AKeyOnAFrameSteppedBackToStartsANewRun) {
  PlayTo(60);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(tool::LessonBack());
  ASSERT_EQ(tool::LessonFrame(), 30);
  tool::LessonKey(0xE0);
  tool::LessonKey(0x4B);  // turn left instead
  EXPECT_EQ(tool::LessonLastFrame(), 30);
  tool::LessonForward();
  tool::LessonForward();
  EXPECT_EQ(tool::LessonFrame(), 32);
  EXPECT_FALSE(Shown() == program[31]);
}

TEST_F(LessonTest, ExplainsEachFrameAsTheCommandDoes) {
  std::ofstream(dir / "walk.keys") << Script << Frames << " 1\n";
  PlayTo(Frames);
  for (int frame : {100, 45, 23, 1}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    while (tool::LessonFrame() > frame) ASSERT_TRUE(tool::LessonBack());
    const std::string page = tool::ExplanationJson(tool::ExplainLessonFrame());
    InstallPlatform(nullptr);
    const test::ToolRun run = test::RunTool(
        QVNTOOL_PATH, {"explain", "--trace", "walk.keys", "--frame", std::to_string(frame), "--json"}, dir.path());
    InstallPlatform(&platform);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    size_t at = 0;
    while (at < page.size() && at < run.out.size() && page[at] == run.out[at]) ++at;
    EXPECT_TRUE(page == run.out) << "from byte " << at << ": " << page.substr(at < 60 ? 0 : at - 60, 120)
                                 << "\n  instead of " << run.out.substr(at < 60 ? 0 : at - 60, 120);
  }
}

TEST_F(LessonTest, StartsAgainFromAPoseAsExplainAtDrawsIt) {
  PlayTo(30);
  tool::StartLessonAt(600, 300, 300, true);
  EXPECT_EQ(tool::LessonFrame(), 1);
  EXPECT_EQ(tool::LessonLastFrame(), 1);
  tool::FrameExplanation e = tool::ExplainLessonFrame();
  e.frame = 0;
  const Page page = Shown();
  InstallPlatform(nullptr);
  const test::ToolRun json =
      test::RunTool(QVNTOOL_PATH, {"explain", "--at", "600,300,300", "--ice", "--json"}, dir.path());
  const test::ToolRun raw =
      test::RunTool(QVNTOOL_PATH, {"render", "--at", "600,300,300", "--ice", "-o", "f.raw"}, dir.path());
  ASSERT_EQ(json.exitCode, 0) << json.err;
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  EXPECT_EQ(tool::ExplanationJson(e), json.out);
  EXPECT_TRUE(page == test::ReadBytes(dir / "f.raw"));
}

}  // namespace
}  // namespace qvn

// The display going away under the program, on a virtual X display that the
// test kills or whose window another client destroys: play ends as by Esc,
// with the statistics and one line on standard error, exit code 1, and the
// terminal as it was; a display gone while the program starts ends it as cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/play_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/test_data.h"
#include "tests/support/text_pattern.h"
#include "tests/support/x_server.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class DisplayLoss : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingXTools(); !missing.empty())
      GTEST_SKIP() << missing << "; window tests skipped";
    ASSERT_TRUE(terminal_.ok());
    WriteDataSet(data_.path());
  }

  // `argv` in the test's terminal (input and output) on `display`, errors in err.txt.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv, const XServer& display) {
    return std::make_unique<ChildProcess>(display.OnThisDisplay(
        {argv, data_.path(), {}, {}, terminal_.slavePath(), "", data_ / "err.txt"}));
  }

  std::string Errors() const { return ReadText(data_ / "err.txt"); }

  TempDir data_;
  PseudoTerminalPair terminal_;
};

TEST_F(DisplayLoss, PlayEndsWithTheStatisticsAndOneLineWithinSecondsAndExitCode1) {
  struct Case {
    const char* what;
    std::vector<std::string> pace;
    bool killServer;  // otherwise another client destroys the window
  };
  const Case cases[] = {
      {"the X server killed", {}, true},
      {"the X server killed under the renderer", {"--fps", "display"}, true},
      {"the window destroyed by another client", {}, false},
  };
  const std::string modes = terminal_.Stty();
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XServer display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string n = std::to_string(++run);
    const std::filesystem::path dump = data_ / ("dump" + n), trace = data_ / ("trace" + n),
                                recording = data_ / ("keys" + n);
    std::vector<std::string> argv = {QVNTOOL_PATH, "play", "--dump", dump.string(), "--trace", trace.string(),
                                     "--record", recording.string()};
    argv.insert(argv.end(), c.pace.begin(), c.pace.end());
    const size_t outputBefore = terminal_.Output().size();
    auto program = Start(argv, display);
    ASSERT_TRUE(terminal_.AwaitRawMode(true)) << Errors();
    terminal_.Type("x");
    ASSERT_TRUE(AwaitFile(dump / "000001.raw", 20s)) << "play did not begin\n" << Errors();
    // Keys that move the player, in play before the loss.
    const std::string window = display.FindWindow("qvntut8");
    ASSERT_FALSE(window.empty());
    // Held until they show, however slowly frames come.
    display.Run("xdotool windowfocus --sync " + window + " keydown Up keydown Left");
    const bool turned = AwaitTrue(
        [&] {
          // The last whole line turned away from the first.
          const std::string text = ReadText(trace);
          const size_t end = text.rfind('\n');
          if (end == std::string::npos || end == 0) return false;
          const size_t start = text.rfind('\n', end - 1) + 1;
          return ParseTraceRow(text.substr(start, end - start)).angle !=
                 ParseTraceRow(text.substr(0, text.find('\n'))).angle;
        },
        20s);
    display.Run("xdotool keyup Left keyup Up");
    ASSERT_TRUE(turned) << "the keys did not arrive";

    std::string line;
    if (c.killServer) {
      line = "Display lost: the connection to the X server " + display.name() + " broke\n";
      display.Kill();
    } else {
      line = "Display lost: another X client destroyed the window\n";
      display.Run("xdotool windowclose " + window);
    }
    const Clock::time_point lost = Clock::now();
    const std::optional<int> code = program->Finish(20s);
    EXPECT_LT(Clock::now() - lost, 5s) << "the end took long";
    EXPECT_EQ(code, 1) << Errors();
    EXPECT_EQ(Errors(), line);
    const std::string output = terminal_.Output().substr(outputBefore);
    EXPECT_TRUE(test::ContainsMatch(output, "\nAll done\\.\\.\\. \n[\\s\\S]*\n[1-9]\\d* frames "
                                            "rendered\\.\\.\\.\n[0-9.]+ Frames per second\\.\n$"))
        << "no statistics, or more after them:\n" << output;
    EXPECT_EQ(terminal_.Stty(), modes);
    EXPECT_TRUE(terminal_.Restored());
    // Every key press up to the loss was kept: played headless, the recording
    // gives the same passes.
    const std::filesystem::path replayed = data_ / ("replayed" + n);
    ChildProcess replay({{QVNTOOL_PATH, "play", "--headless", "--demo", recording.string(), "--trace",
                          replayed.string()},
                         data_.path(), {}, {}, "", data_ / "replay.out", data_ / "replay.err"});
    EXPECT_EQ(replay.Finish(60s), 0) << ReadText(data_ / "replay.err");
    EXPECT_EQ(ReadText(replayed), ReadText(trace));
  }
}

TEST_F(DisplayLoss, AServerGoneWhileTheProgramStartsEndsItWithOneLineAndExitCode1) {
  XServer display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  const std::string modes = terminal_.Stty();
  auto program = Start({QVNTUT8_PATH}, display);
  ASSERT_TRUE(terminal_.AwaitRawMode(true)) << Errors();
  // A hung server keeps the window from opening; killed then, it is gone
  // before the window appears.
  display.Pause();
  terminal_.Type("x");
  ASSERT_TRUE(terminal_.AwaitOutput("Done calculating tables...\n")) << terminal_.Output();
  display.Kill();
  const std::optional<int> code = program->Finish(20s);
  EXPECT_EQ(code, 1) << Errors();
  const std::string errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(errors.starts_with("Display lost: ") || errors.starts_with("Cannot open a window"))
      << errors;
  EXPECT_EQ(terminal_.Output().find("frames rendered"), std::string::npos) << "play began";
  EXPECT_EQ(terminal_.Stty(), modes);
  EXPECT_TRUE(terminal_.Restored());
}

}  // namespace
}  // namespace qvn::test

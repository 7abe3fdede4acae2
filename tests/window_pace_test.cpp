// The pace of play in a real window on a virtual X display: frames come no
// faster than the rate asked, so keys held down turn and walk at a human pace.
// Every bound here is one-sided, so that a loaded machine cannot break it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/play_run.h"
#include "tests/support/test_data.h"
#include "tests/support/window_test.h"
#include "tests/support/x_server.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class WindowPace : public WindowTest {
 protected:

  std::unique_ptr<ChildProcess> Play(std::vector<std::string> options) {
    options.insert(options.begin(), {QVNTOOL_PATH, "play"});
    return std::make_unique<ChildProcess>(display_->OnThisDisplay(
        {options, data_.path(), {}, {}, "", data_ / "out.txt", data_ / "err.txt"}));
  }

  void WriteKeys(const std::string& text) {
    std::ofstream(data_ / "keys.txt", std::ios::binary | std::ios::trunc) << text;
  }

  std::string Output() { return ReadText(data_ / "out.txt"); }
  std::string Errors() { return ReadText(data_ / "err.txt"); }

};

TEST_F(WindowPace, FramesComeNoFasterThanTheRateAskedAndMaxDoesNotWait) {
  struct Case {
    std::vector<std::string> pace;
    int frames;
    double atLeastSeconds;  // by the program's own statistics and by the wall clock
  };
  // 140 frames at 70 a second are 139 periods: 1.986 s from the first to the last.
  const Case paced[] = {{{}, 140, 1.9}, {{"--fps", "70"}, 140, 1.9}, {{"--fps", "25"}, 50, 1.9}};
  for (const Case& c : paced) {
    SCOPED_TRACE(c.pace.empty() ? "the default pace" : c.pace[1]);
    WriteKeys(std::to_string(c.frames) + " 1\n");
    std::vector<std::string> options = {"--demo", (data_ / "keys.txt").string()};
    options.insert(options.end(), c.pace.begin(), c.pace.end());
    const Clock::time_point start = Clock::now();
    auto program = Play(options);
    ASSERT_EQ(program->Finish(60s), 0) << Errors();
    const double wall = Seconds(Clock::now() - start);
    const Statistics s = ReadStatistics(Output());
    ASSERT_EQ(s.frames, c.frames) << Output();
    EXPECT_GE(wall, c.atLeastSeconds);
    // The statistics' ticks come in steps of 1/18.2 s: one step of slack.
    EXPECT_LE(s.rate, c.frames / (c.atLeastSeconds - 1 / 18.2)) << Output();
  }

  // Unpaced, the same frames take a fraction of that.
  WriteKeys("700 1\n");
  auto program = Play({"--demo", (data_ / "keys.txt").string(), "--fps", "max"});
  ASSERT_EQ(program->Finish(60s), 0) << Errors();
  const Statistics s = ReadStatistics(Output());
  ASSERT_EQ(s.frames, 700) << Output();
  EXPECT_GT(s.rate, 1.5 * 70) << Output();

  // In step with the display: whatever its rate, play runs and ends as usual.
  WriteKeys("30 1\n");
  program = Play({"--demo", (data_ / "keys.txt").string(), "--fps", "display"});
  ASSERT_EQ(program->Finish(60s), 0) << Errors();
  EXPECT_EQ(ReadStatistics(Output()).frames, 30) << Output();
}

TEST_F(WindowPace, HeldKeysWalkAtMostSevenCellsAndTurnAtMostOnceASecondOfRealTime) {
  auto program = Play({"--trace", (data_ / "trace.txt").string()});
  const std::string id = display_->FindWindow("qvntut8");
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  display_->Run("xdotool windowfocus --sync " + id);

  // Backward first, straight down the open room, then turning on the spot.
  const Clock::time_point walkStart = Clock::now();
  display_->Run("xdotool keydown Down sleep 1.5 keyup Down");
  const Clock::time_point turnStart = Clock::now();
  display_->Run("xdotool keydown Right sleep 1.5 keyup Right sleep 0.3 key Escape");
  ASSERT_EQ(program->Finish(20s), 0) << Errors();
  const Clock::time_point end = Clock::now();

  std::vector<TraceRow> rows;
  std::istringstream lines(ReadText(data_ / "trace.txt"));
  for (std::string line; std::getline(lines, line);) rows.push_back(ParseTraceRow(line));
  ASSERT_GT(rows.size(), 2u);

  // Every pass before the first turning one ran before Right was pressed.
  double walked = 0, turned = 0;
  bool turning = false;
  for (size_t i = 1; i < rows.size(); ++i) {
    const TraceRow& a = rows[i - 1];
    const TraceRow& b = rows[i];
    turning = turning || b.turnSpeed != 0;
    if (!turning) walked += std::hypot(double(b.x) - a.x, double(b.y) - a.y) / 64;
    int delta = std::abs(b.angle - a.angle);
    turned += std::min(delta, 1302 - delta) / 1302.0;
  }
  ASSERT_GT(walked, 0) << "Down did not walk";
  ASSERT_GT(turned, 0) << "Right did not turn";
  const double walkSeconds = Seconds(turnStart - walkStart);
  const double turnSeconds = Seconds(end - turnStart);
  EXPECT_LE(walked / walkSeconds, 7.0) << walked << " cells in " << walkSeconds << " s";
  EXPECT_LE(turned / turnSeconds, 1.0) << turned << " turns in " << turnSeconds << " s";
}

}  // namespace
}  // namespace qvn::test

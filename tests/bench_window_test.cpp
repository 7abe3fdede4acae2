// qvntool bench through a window, on SDL's offscreen driver so that no
// display is needed. Only what it reports is checked, never how fast.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/test_data.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;

// Runs the bench in a child process and hands back its exit code and both output streams, which
// pass through files in the test's temporary directory. The tests then look for fixed pieces of
// text between the measured figures.
struct Bench {
  int code;
  std::string out, err;
};

Bench RunBench(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {QVNTOOL_PATH, "bench"});
  // Leak detection is off because a LeakSanitizer report at exit would otherwise change the exit
  // code that the tests compare.
  ChildSetup setup{args, dir.path(), {{"SDL_VIDEODRIVER", "offscreen"}, {"LSAN_OPTIONS", "detect_leaks=0"}},
                   {"DISPLAY", "WAYLAND_DISPLAY"}, "", dir / "out.txt", dir / "err.txt"};
  ChildProcess bench(setup);
  // The files are read after this wait, when the output is complete. A run without an exit code
  // becomes -1, which matches neither the 0 nor the 2 expected below.
  const std::optional<int> code = bench.Finish(60s);
  return {code.value_or(-1), ReadText(dir / "out.txt"), ReadText(dir / "err.txt")};
}

TEST(BenchWindow, ReportsPresentationAloneAndWithTheDrawingOrThePacedIntervals) {
  TempDir dir;
  WriteDataSet(dir.path());
  const Bench shown = RunBench(dir, {"--frames", "5"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  // The newlines and indents in these pieces pin them to the start or end of a line.
  for (const char* part : {"\nwindow: 960 x 720, SDL video driver offscreen, the window's surface, unpaced\n",
                           "\n  presentation alone ", "\n  drawing and presentation ",
                           " ms CPU (all threads), "})
    EXPECT_NE(shown.out.find(part), std::string::npos) << part << "\n" << shown.out;

  // Twenty frames at 500 a second take about 40 ms, so pacing is exercised without slowing the
  // test.
  const Bench paced = RunBench(dir, {"--pace", "--fps", "500", "--frames", "20"});
  ASSERT_EQ(paced.code, 0) << paced.err;
  for (const char* part : {", 500 frames a second\n", "\n20 frames paced in ",
                           "interval between presentations: median ", "99th percentile ",
                           "% of one core\n"})
    EXPECT_NE(paced.out.find(part), std::string::npos) << part << "\n" << paced.out;

  const Bench drawn = RunBench(dir, {"--frames", "2", "--no-window"});
  ASSERT_EQ(drawn.code, 0) << drawn.err;
  EXPECT_EQ(drawn.out.find("window"), std::string::npos) << drawn.out;
}

TEST(BenchWindow, PaceOptionsAreChecked) {
  TempDir dir;
  WriteDataSet(dir.path());
  // The data set is present, so exit code 2 can only come from the options.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--pace", "--no-window"}, {"--pace", "--fps", "0"}, {"--fps"}}) {
    const Bench run = RunBench(dir, args);
    EXPECT_EQ(run.code, 2) << args.back();
    EXPECT_NE(run.err.find("usage: qvntool bench"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace qvn::test

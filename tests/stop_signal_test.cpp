// SIGINT, SIGTERM and SIGHUP in every phase of a run, sent to the real
// programs in a pseudo-terminal (on a virtual X display where a window is
// needed): each ends the run with 128 + the signal's number and the terminal's
// modes as they were, and a signal during play prints the statistics first.
// Each phase is reached by what the program shows, never by waiting a while.
#include <signal.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/play_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/test_data.h"
#include "tests/support/window_test.h"
#include "tests/support/x_server.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;

enum class Phase { Introduction, Tables, Loading, Play, HeadlessPlay, LastKeyWait };

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Introduction: return "the introduction's key wait";
    case Phase::Tables: return "the table building";
    case Phase::Loading: return "loading";
    case Phase::Play: return "play in a window";
    case Phase::HeadlessPlay: return "headless play";
    case Phase::LastKeyWait: return "the last key wait";
  }
  return "?";
}


// Until `pid` is blocked writing to its standard output, for up to 20 s.
bool AwaitWritingToTerminal(pid_t pid) {
  const std::string writing = std::to_string(SYS_write) + " 0x1 ";
  return AwaitTrue([&] { return ReadText("/proc/" + std::to_string(pid) + "/syscall").rfind(writing, 0) == 0; },
                   20s, 5ms);
}

class StopSignals : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    // Longer than any test: play ends by the signal.
    std::ofstream(data_ / "long.txt") << "1000000 1\n";
  }

  // The program for `phase`, its input and output on `terminal`, errors in err.txt.
  std::unique_ptr<ChildProcess> Start(Phase phase, const PseudoTerminalPair& terminal) {
    std::vector<std::string> argv = {QVNTUT8_PATH};
    // qvntut8 shows nothing while it plays; qvntool's dump and trace files do.
    if (phase == Phase::Play) argv = {QVNTOOL_PATH, "play", "--dump", Dump().string()};
    if (phase == Phase::HeadlessPlay)
      argv = {QVNTOOL_PATH, "play", "--headless", "--demo", (data_ / "long.txt").string(), "--trace",
              Trace().string()};
    return std::make_unique<ChildProcess>(display_->OnThisDisplay(
        {argv, data_.path(), {}, {}, terminal.slavePath(), "", data_ / "err.txt"}));
  }

  // Until the program is in `phase`; whether it got there.
  bool Reach(Phase phase, PseudoTerminalPair& terminal, pid_t pid) {
    if (phase == Phase::HeadlessPlay) return AwaitFile(Trace(), 20s);
    if (!terminal.AwaitOutput("Press a key...") || !terminal.AwaitRawMode(true)) return false;
    switch (phase) {
      case Phase::Introduction: return true;
      case Phase::Tables:
        // Ctrl+S stops the terminal's output: the first table's progress line
        // cannot be written, so the program stays in the table building.
        terminal.Type("\x13x");
        return terminal.AwaitRawMode(false) && AwaitWritingToTerminal(pid);
      case Phase::Loading:
        // The display hangs: the window cannot open, the first frame cannot come.
        display_->Pause();
        terminal.Type("x");
        return terminal.AwaitOutput("Done calculating tables...\n");
      case Phase::Play:
        terminal.Type("x");
        return AwaitFile(Dump() / "000001.raw", 20s);
      case Phase::LastKeyWait: {
        terminal.Type("x");
        const std::string id = display_->FindWindow("qvntut8");
        if (id.empty()) return false;
        display_->Run("xdotool windowfocus --sync " + id + " key Escape");
        return terminal.AwaitOutput(" Frames per second.\n") && terminal.AwaitRawMode(true);
      }
      default: return false;
    }
  }

  // What held the program in its phase lets go.
  void Release(Phase phase, const PseudoTerminalPair& terminal) {
    if (phase == Phase::Tables) terminal.Type("\x11");  // Ctrl+Q: output on again
    if (phase == Phase::Loading) display_->Resume();
  }

  // Until the first signal's effect shows: the shutdown is under way.
  bool AwaitShutdown(Phase phase, PseudoTerminalPair& terminal) {
    if (phase == Phase::LastKeyWait) return terminal.AwaitRawMode(false);
    return terminal.AwaitOutput(" Frames per second.\n");
  }

  std::filesystem::path Dump() const { return data_ / ("dump" + std::to_string(run_)); }
  std::filesystem::path Trace() const { return data_ / ("trace" + std::to_string(run_) + ".txt"); }

  int run_ = 0;
};

TEST_F(StopSignals, EachEndsEveryPhaseCleanlyWith128PlusItsNumber) {
  struct Case {
    Phase phase;
    int signal;
    int second = 0;  // sent once the first one's shutdown shows
    bool displayStaysHung = false;  // loading: the X server never answers again
  };
  std::vector<Case> cases;
  for (Phase phase : {Phase::Introduction, Phase::Tables, Phase::Loading, Phase::Play,
                      Phase::HeadlessPlay, Phase::LastKeyWait})
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({phase, signal});
  cases.push_back({Phase::Play, SIGTERM, SIGINT});
  cases.push_back({Phase::HeadlessPlay, SIGHUP, SIGTERM});
  cases.push_back({Phase::LastKeyWait, SIGINT, SIGHUP});
  // Stuck where no flag is read, the program still ends, a few seconds late.
  cases.push_back({Phase::Loading, SIGTERM, 0, true});

  for (const Case& c : cases) {
    ++run_;
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " in " + PhaseName(c.phase) +
                 (c.second ? std::string(", then ") + strsignal(c.second) : "") +
                 (c.displayStaysHung ? ", the display hung" : ""));
    PseudoTerminalPair terminal;
    ASSERT_TRUE(terminal.ok());
    const std::string modes = terminal.Stty();
    auto program = Start(c.phase, terminal);
    ASSERT_TRUE(Reach(c.phase, terminal, program->pid())) << "the phase was not reached\n"
                                          << terminal.Output() << ReadText(data_ / "err.txt");
    ASSERT_EQ(kill(program->pid(), c.signal), 0);
    if (!c.displayStaysHung) Release(c.phase, terminal);
    if (c.second) {
      ASSERT_TRUE(AwaitShutdown(c.phase, terminal)) << terminal.Output();
      kill(program->pid(), c.second);
    }
    const std::optional<int> code = program->Finish(30s);
    display_->Resume();
    const std::string& output = terminal.Output();
    EXPECT_EQ(code, 128 + c.signal) << output << ReadText(data_ / "err.txt");
    EXPECT_EQ(ReadText(data_ / "err.txt"), "");
    EXPECT_EQ(terminal.Stty(), modes);
    EXPECT_TRUE(terminal.Restored());

    const int frames = ReadStatistics(output).frames;
    switch (c.phase) {
      case Phase::Introduction:
        EXPECT_NE(output.find("Press a key..."), std::string::npos) << output;
        EXPECT_EQ(output.find("Calculating"), std::string::npos) << "the key wait went on:\n" << output;
        break;
      case Phase::Tables:
        // The line it was held at, written once the output went on, and no more.
        EXPECT_NE(output.find("Press a key...\nCalculating fisheye table"), std::string::npos) << output;
        EXPECT_EQ(output.find("Calculating Ynext table"), std::string::npos)
            << "the tables went on:\n" << output;
        break;
      case Phase::Loading:
        EXPECT_NE(output.find("Done calculating tables...\n"), std::string::npos) << output;
        EXPECT_EQ(frames, -1) << "play began:\n" << output;
        break;
      case Phase::Play:
      case Phase::HeadlessPlay:
      case Phase::LastKeyWait:
        // After play the statistics come first, and then no key is waited for.
        EXPECT_GT(frames, 0) << output;
        break;
    }
  }
}

}  // namespace
}  // namespace qvn::test

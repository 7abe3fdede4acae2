// qvntut8 started as a user starts it: its command line, where it finds its
// data set, and Ctrl+C at its key waits in the terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "shell/program_usage.h"
#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/x_server.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

TEST(Qvntut8CommandLine, HelpVersionAndBadOptions) {
  TempDir dir;
  std::ofstream(dir / "bad.conf") << "fps = 35\ncolour = 1\n";
  // -h anywhere, as --help: no longer an argument for the engine to ignore.
  for (const Strings& asked : {Strings{"-nofloor", "--help"}, Strings{"-h"}, Strings{"-nofloor", "-h"}}) {
    ToolRun help = RunTool(QVNTUT8_PATH, asked, dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, ProgramHelp());
  }
  const std::string help = ProgramHelp();
  for (const char* part : {"usage: qvntut8", "-nofloor", "--fps N", "--data DIR", "--fullscreen", "--screenshots DIR",
                           "--config FILE", "-h, --help", "qvntut8.conf", "fps = ", "fullscreen = ", "data = ",
                           "screenshots = ", "key.KEY = ", "pad.KEY = ", "Space", "74 units", "Esc", "F12", "gamepad"})
    EXPECT_NE(help.find(part), std::string::npos) << part;

  ToolRun version = RunTool(QVNTUT8_PATH, {"--version"}, dir.path());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "qvntut8 " + std::string(ProgramVersion()) + "\n");

  // Each case must give exactly this error text and exit code 2. The value 0 for --fps lies just
  // below the allowed range.
  const std::pair<Strings, std::string> bad[] = {
      {{"--window"}, "qvntut8: unknown option '--window' (see qvntut8 --help)\n"},
      {{"--fps", "30", "--fps", "40"}, "qvntut8: --fps is given twice (see qvntut8 --help)\n"},
      {{"--config", "none.conf"}, "qvntut8: none.conf: no such settings file\n"},
      {{"--config", "bad.conf"}, "qvntut8: bad.conf:2: unknown setting 'colour'; the settings are fps, fullscreen, "
                                 "data, screenshots, key.KEY and pad.KEY (KEY: up, down, left, right, space, i, esc)\n"},
      {{"-nofloor", "--fps", "0"},
       "qvntut8: --fps takes a number from 1 to 1000, max or display, not '0' (see qvntut8 --help)\n"},
      {{"--data", "no-such-dir"}, "qvntut8: --data no-such-dir: no such directory (see qvntut8 --help)\n"},
  };
  for (const auto& [args, error] : bad) {
    ToolRun run = RunTool(QVNTUT8_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 2) << args[0];
    EXPECT_EQ(run.err, error);
    // The introduction goes to standard output, so an empty one shows that the arguments were
    // refused before it.
    EXPECT_EQ(run.out, "") << "the program started";
  }
}

// Without a display the program reads its level, then stops at the window:
// exit 1 says that a level was found, exit 2 that none was.
TEST(Qvntut8CommandLine, AnInstalledCopyPlaysTheInstalledDataSetUnlessTheCurrentDirectoryHasOne) {
  // The three runs build on each other: no data anywhere, then an installed set, then a map in the
  // current directory as well. Their order matters.
  TempDir root;
  for (const char* d : {"bin", "share/qvntut8", "work"})
    std::filesystem::create_directories(root / d);
  // The program is copied so that share/qvntut8 lies beside its own bin directory, as in an
  // installation.
  std::filesystem::copy_file(QVNTUT8_PATH, root / "bin/qvntut8");
  auto run = [&] {
    ChildProcess child(
        WithoutDisplay({{(root / "bin/qvntut8").string()}, root / "work", {}, {}, "", root / "out", root / "err"}));
    const std::optional<int> code = child.Finish(30s);
    // -1 stands for a child that gave no exit code, and it matches none of the codes expected
    // below.
    return std::make_pair(code.value_or(-1), ReadText(root / "err"));
  };
  auto [nothing, nothingErr] = run();
  EXPECT_EQ(nothing, 2);
  EXPECT_EQ(nothingErr, "Runtime error 2: qvntut8.map: file not found\n" +
                            MissingDataHint(root / "work") + "\n");

  WriteDataSet(root / "share/qvntut8");
  auto [installed, installedErr] = run();
  EXPECT_EQ(installed, 1) << installedErr;
  EXPECT_NE(installedErr.find("Cannot open a window"), std::string::npos) << installedErr;

  // The installed set is still complete and would give exit 1 again. The failure on this ten-byte
  // map shows that the current directory's file was chosen.
  WriteBytes(root / "work/qvntut8.map", Bytes(10, 0));  // the current directory's, short
  auto [here, hereErr] = run();
  EXPECT_EQ(here, 100) << hereErr;
}

// A pseudo-terminal for the program's standard input and controlling terminal.
class ProgramTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here keeps the test body from running without a terminal.
    ASSERT_TRUE(terminal_.ok());
    WriteDataSet(dir_.path());
  }

  // On `display`, or with no display at all.
  std::unique_ptr<ChildProcess> Start(const XServer* display) {
    // Only input comes from the terminal. Output and errors go to files, which the tests can read
    // while the program still runs.
    const ChildSetup setup{{QVNTUT8_PATH}, dir_.path(), {}, {}, terminal_.slavePath(), dir_ / "out", dir_ / "err"};
    return std::make_unique<ChildProcess>(display ? display->OnThisDisplay(setup) : WithoutDisplay(setup));
  }

  // Until the program has the terminal in raw mode, waiting for a key.
  bool AwaitKeyWait() { return terminal_.AwaitRawMode(true); }

  // Output text until it holds `text`.
  bool AwaitOutput(const std::string& text) {
    // The file is read afresh on each try because the program is still adding to it.
    return AwaitTrue([&] { return ReadText(dir_ / "out").find(text) != std::string::npos; }, 20s);
  }

  void Type(const std::string& keys) { terminal_.Type(keys); }

  TempDir dir_;
  PseudoTerminalPair terminal_;
};

TEST_F(ProgramTerminal, CtrlCAtTheIntroductionEndsTheProgramWith130BeforeTheGameStarts) {
  auto program = Start(nullptr);
  // The key is typed only once the program is waiting for it; sent earlier, it would meet the
  // terminal's ordinary settings instead. No display is needed because this wait comes before the
  // window opens.
  ASSERT_TRUE(AwaitKeyWait()) << "no key wait\n" << ReadText(dir_ / "err");
  // Byte 3 is what a terminal sends for Ctrl+C.
  Type("\x03");
  // 130 is 128 + 2, the usual exit code for a program ended by SIGINT.
  EXPECT_EQ(program->Finish(10s), 130);
  const std::string out = ReadText(dir_ / "out");
  EXPECT_NE(out.find("Press a key..."), std::string::npos) << out;
  EXPECT_EQ(out.find("Calculating"), std::string::npos) << "the game started:\n" << out;
  EXPECT_EQ(ReadText(dir_ / "err"), "");
  EXPECT_TRUE(terminal_.Restored());
}

TEST_F(ProgramTerminal, CtrlCAtTheLastKeyWaitEndsWith130AfterTheStatistics) {
  // The game itself runs here, so the test needs a virtual display and the tools that send it
  // keys, and is skipped without them.
  if (const std::string missing = MissingXTools(); !missing.empty()) GTEST_SKIP() << missing;
  XServer display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  auto program = Start(&display);
  ASSERT_TRUE(AwaitKeyWait());
  // An ordinary key ends the introduction and lets the game go on to open its window.
  Type("x");
  const std::string id = display.FindWindow("qvntut8");
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << ReadText(dir_ / "err");
  // The --sync option waits until the window has the focus, so that Escape reaches it and ends the
  // game.
  display.Run("xdotool windowfocus --sync " + id + " key Escape");
  // The statistics come before the last key wait. Raw mode alone cannot tell that wait from the
  // first one, so the output is awaited before the terminal is checked.
  ASSERT_TRUE(AwaitOutput(" Frames per second.\n")) << ReadText(dir_ / "out");
  ASSERT_TRUE(AwaitKeyWait());
  Type("\x03");
  EXPECT_EQ(program->Finish(10s), 130);
  EXPECT_EQ(ReadText(dir_ / "err"), "");
  // Leaving through Ctrl+C must still put the terminal's settings back, after the second wait as
  // after the first.
  EXPECT_TRUE(terminal_.Restored());
}

}  // namespace
}  // namespace qvn::test

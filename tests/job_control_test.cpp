// Job control as a user meets it: the program started from an interactive
// shell in a pseudo-terminal, Ctrl+Z at its key waits and during play, then
// `fg`. Stopped, the terminal is as the shell keeps it (`stty -a` compared);
// brought back, a key wait has the terminal in raw mode again and one key
// goes on, and play goes on.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/window_test.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The state letter of process `pid` (R, S, T, ...), and its parent; nothing once it is gone.
struct ProcessState {
  char state;
  pid_t parent;
};
std::optional<ProcessState> StateOf(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 4 >= stat.size()) return std::nullopt;
  return ProcessState{stat[paren + 2], static_cast<pid_t>(std::stol(stat.substr(paren + 4)))};
}

// The one child of `parent`, once there is one.
pid_t ChildOf(pid_t parent) {
  pid_t found = -1;
  AwaitTrue(
      [&] {
        for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
          const std::string name = e.path().filename().string();
          if (name.find_first_not_of("0123456789") != std::string::npos) continue;
          const std::optional<ProcessState> s = StateOf(std::stoi(name));
          if (s && s->parent == parent) found = std::stoi(name);
        }
        return found > 0;
      },
      20s);
  return found;
}

bool AwaitState(pid_t pid, char state) {
  return AwaitTrue([&] {
    const std::optional<ProcessState> s = StateOf(pid);
    return s && s->state == state;
  }, 20s, 5ms);
}

int Frames(const fs::path& dump) {
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dump, ec), end; !ec && it != end; it.increment(ec))
    n += it->path().extension() == ".raw";
  return n;
}

class JobControl : public WindowTest {};

TEST_F(JobControl, CtrlZStopsWithTheTerminalAsFoundAndFgGoesOnAtEveryKeyWaitAndInPlay) {
  PseudoTerminalPair terminal;
  ASSERT_TRUE(terminal.ok());
  // An interactive shell with job control that reads plain lines, so that its
  // own modes at the prompt are the ones a program finds.
  const fs::path shellErr = data_ / "shell.err";
  ChildProcess shell(display_->OnThisDisplay({{"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"},
                                              data_.path(),
                                              {{"PS1", "$ "}},
                                              {},
                                              terminal.slavePath(),
                                              "",
                                              shellErr}));
  ASSERT_TRUE(AwaitTrue([&] { return ReadText(shellErr).find("$ ") != std::string::npos; }, 20s))
      << ReadText(shellErr);
  const std::string modes = terminal.Stty();
  // Ctrl+Z, or SIGTSTP sent by someone else.
  auto stopsAndComesBack = [&](pid_t program, const char* where, bool sent = false) {
    SCOPED_TRACE(where);
    if (sent) kill(program, SIGTSTP);
    else terminal.Type("\x1a");
    ASSERT_TRUE(AwaitState(program, 'T')) << "not stopped";
    EXPECT_EQ(terminal.Stty(), modes) << "the terminal was not given back as it was";
    terminal.Type("fg\n");
    ASSERT_TRUE(AwaitTrue([&] { return StateOf(program) && StateOf(program)->state != 'T'; }, 20s));
  };

  const fs::path dump = data_ / "dump";
  terminal.Type(std::string(QVNTOOL_PATH) + " play --dump " + dump.string() + "\n");
  const pid_t program = ChildOf(shell.pid());
  ASSERT_GT(program, 0);

  // The introduction's key wait.
  ASSERT_TRUE(terminal.AwaitOutput("Press a key...") && terminal.AwaitRawMode(true)) << terminal.Output();
  stopsAndComesBack(program, "at the introduction");
  ASSERT_TRUE(terminal.AwaitRawMode(true)) << "the key wait did not take the terminal again";
  EXPECT_NE(terminal.Stty(), modes);
  terminal.Type("x");  // one key goes on
  ASSERT_TRUE(AwaitFile(dump / "000001.raw", 20s)) << "play did not begin\n" << terminal.Output();

  // Play: the terminal is the shell's all along, and the frames go on after fg.
  stopsAndComesBack(program, "during play");
  const int framesBefore = Frames(dump);
  EXPECT_TRUE(AwaitTrue([&] { return Frames(dump) > framesBefore + 10; }, 20s)) << "play did not go on";
  const std::string window = display_->FindWindow("qvntut8");
  ASSERT_FALSE(window.empty());
  display_->Run("xdotool windowfocus --sync " + window + " key Escape");

  // The last key wait.
  ASSERT_TRUE(terminal.AwaitOutput(" Frames per second.\n") && terminal.AwaitRawMode(true)) << terminal.Output();
  stopsAndComesBack(program, "at the last key wait, by SIGTSTP", true);
  ASSERT_TRUE(terminal.AwaitRawMode(true));
  terminal.Type("x");
  ASSERT_TRUE(AwaitTrue([&] { return !StateOf(program) || StateOf(program)->state == 'Z'; }, 20s)) << "still running";
  terminal.Type("echo status=$?\n");
  EXPECT_TRUE(terminal.AwaitOutput("status=0\n")) << terminal.Output();
  EXPECT_EQ(terminal.Stty(), modes);
  terminal.Type("exit\n");
  EXPECT_EQ(shell.Finish(20s), 0);
}

}  // namespace
}  // namespace qvn::test

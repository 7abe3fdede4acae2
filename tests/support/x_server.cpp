/*
 * Runs an Xvfb process for a test and drives it through signals and shell commands. The
 * constructor forks the server and reads its display number from a pipe; an empty name_ afterwards
 * means that it did not start. Run, FindWindow and OnThisDisplay use that name, while Pause,
 * Resume, Kill and the destructor act on pid_.
 */
#include "tests/support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tests/support/await.h"

namespace qvn::test {

namespace {

using Clock = std::chrono::steady_clock;

// Empty PATH entries are skipped, and an unset PATH finds nothing.
bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

std::string MissingXTools(const std::vector<std::string>& also) {
  std::vector<std::string> tools = {"Xvfb", "xdotool", "xwininfo"};
  tools.insert(tools.end(), also.begin(), also.end());
  for (const std::string& tool : tools)
    if (!OnPath(tool)) return tool + " is not installed (scripts/setup installs it)";
  return {};
}

XServer::XServer(const std::vector<std::string>& options) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), options.begin(), options.end());
  // Built before the fork: in a threaded process the child may not safely allocate memory. The
  // pointers refer into `args`, which must not change from here on.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  // execvp returns only on failure; _exit then ends the child without running the test process's
  // exit handlers or flushing its copied buffers.
  if (pid_ == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // With the parent's write end closed, a server that dies closes the pipe, and read returns 0 at
  // once instead of the loop running its 30 s.
  close(fds[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  const auto end = Clock::now() + std::chrono::seconds(30);
  pollfd p{fds[0], POLLIN, 0};
  // The 100 ms poll lets the deadline be checked while nothing arrives. The bytes "99\n" give the
  // name ":99".
  while (Clock::now() < end && poll(&p, 1, 100) >= 0) {
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);  // a paused server would not end
    waitpid(pid_, nullptr, 0);
  }
}

void XServer::Pause() const {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void XServer::Resume() const {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

// Once the child is reaped its number may go to another process, so pid_ becomes -1 and later
// signals, the destructor's included, are not sent.
void XServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Its lock file stays: the next server on the display sees that no process holds it.
  pid_ = -1;
}

std::string XServer::Run(const std::string& command) const {
  return CommandOutput("DISPLAY=" + name_ + " timeout 20 " + command + " 2>/dev/null").value_or("");
}

ChildSetup XServer::OnThisDisplay(ChildSetup setup) const {
  setup.setEnv.push_back({"DISPLAY", name_});
  setup.setEnv.push_back({"LSAN_OPTIONS", "detect_leaks=0"});
  setup.unsetEnv.push_back("WAYLAND_DISPLAY");
  setup.unsetEnv.push_back("SDL_VIDEODRIVER");
  return setup;
}

ChildSetup WithoutDisplay(ChildSetup setup) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) setup.unsetEnv.push_back(name);
  return setup;
}

std::string XServer::FindWindow(const std::string& title) const {
  std::string id;
  const bool shown = AwaitTrue(
      [&] {
        // The anchors keep out longer titles that contain this one. Only the first id is looked
        // at, and `id` may be left holding a window that never became viewable, hence the check of
        // `shown` below.
        std::istringstream ids(Run("xdotool search --name '^" + title + "$'"));
        return ids >> id && Run("xwininfo -id " + id).find("IsViewable") != std::string::npos;
      },
      std::chrono::seconds(30), std::chrono::milliseconds(50));
  return shown ? id : std::string();
}

}  // namespace qvn::test

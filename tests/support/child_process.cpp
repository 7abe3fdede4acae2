/*
 * Starts a child with fork and execve and collects its exit code with waitpid. The constructor
 * prepares the argument and environment arrays, and the forked copy sets up its descriptors,
 * directory and user before the program replaces it. finished_ records that the child has been
 * reaped; from then on the system may give its pid to another process, so Finish or Wait is called
 * once per child and the destructor leaves a finished one alone.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/await.h"

namespace qvn::test {

namespace {

// The test's environment with `setup`'s changes, made before the fork.
std::vector<std::string> ChildEnvironment(const ChildSetup& setup) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& unset : setup.unsetEnv) replaced |= name == unset;
    for (const auto& [setName, value] : setup.setEnv) replaced |= name == setName;
    // Inherited A=1 is dropped when setEnv holds A=2, so the child never sees two entries for one
    // name.
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : setup.setEnv) env.push_back(name + "=" + value);
  return env;
}

}  // namespace

ChildProcess::ChildProcess(const ChildSetup& setup) {
  // Everything the child needs is made before the fork, which allows only
  // async-signal-safe calls after it.
  std::vector<char*> args;
  for (const std::string& a : setup.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> environment = ChildEnvironment(setup);
  std::vector<char*> env;
  for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  pid_ = fork();
  // The parent leaves here, also when fork failed: pid_ is then -1, and the destructor's pid_ > 0
  // test matters, since kill(-1) would signal every process it may reach.
  if (pid_ != 0) return;
  int in = -1;
  if (setup.terminal.empty()) {
    in = open("/dev/null", O_RDONLY);
  } else {
    // Only a session leader without a controlling terminal can acquire one, so this comes before
    // the open and TIOCSCTTY.
    setsid();
    in = open(setup.terminal.c_str(), O_RDWR);
    if (in >= 0) ioctl(in, TIOCSCTTY, 0);
  }
  int out = -1;
  if (setup.out.empty() && in >= 0 && !setup.terminal.empty()) out = dup(in);
  else if (setup.outReadOnly) out = open(setup.out.c_str(), O_RDONLY);
  else out = open(setup.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Opened before chdir, so relative out and err paths start from the test's directory, while a
  // relative argv[0] starts from cwd.
  int err = open(setup.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || chdir(setup.cwd.c_str()) != 0) _exit(126);
  // The groups go first and the user last: after setuid the process could no longer change its
  // groups. The output files are already open and stay writable.
  if (setup.asNobody && geteuid() == 0) {
    const uid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
  }
  // A pending alarm survives execve.
  if (setup.alarmSeconds > 0) alarm(setup.alarmSeconds);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  execve(args[0], args.data(), env.data());
  // _exit skips the exit handlers and stdio buffers copied from the test process. 127 means the
  // program could not be started, 126 that the setup before it failed.
  _exit(127);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !finished_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ChildProcess::Finish(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child runs. The limit is checked after this, so even a limit of
    // 0 notices a child that has already exited.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      finished_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  finished_ = true;
  return std::nullopt;
}

std::optional<int> ChildProcess::Wait() {
  int status = 0;
  const bool exited = waitpid(pid_, &status, 0) == pid_;
  finished_ = true;
  if (exited && WIFEXITED(status)) return WEXITSTATUS(status);
  return std::nullopt;
}

// The command's exit status is dropped: a failing command still yields what it printed, perhaps an
// empty string.
std::optional<std::string> CommandOutput(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file just created but still empty does not count; one with content may still be growing.
bool AwaitFile(const std::filesystem::path& file, std::chrono::milliseconds limit) {
  return AwaitTrue(
      [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        return !ec && size > 0;
      },
      limit, std::chrono::milliseconds(5));
}

}  // namespace qvn::test

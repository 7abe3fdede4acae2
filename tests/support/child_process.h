// A program started as a child and left running while the test acts on it:
// its output goes to files (or its standard output to its terminal), its
// input is /dev/null or a pseudo-terminal that becomes its controlling terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvn::test {

struct ChildSetup {
  std::vector<std::string> argv;  // argv[0] is the executable's path
  std::filesystem::path cwd;
  std::vector<std::pair<std::string, std::string>> setEnv;
  std::vector<std::string> unsetEnv;
  // A pseudo-terminal's slave device for stdin, in a session of the child's
  // own with the terminal in its foreground; empty for /dev/null.
  std::string terminal;
  // Empty `out` with a terminal: standard output goes to the terminal as well.
  std::filesystem::path out, err;
  // `out` opened for reading only: every write to standard output fails.
  bool outReadOnly = false;
  // Run as the unprivileged user "nobody" (when the tests run as root), so
  // that file permissions count.
  bool asNobody = false;
  // A child still going after this many seconds is ended by SIGALRM (0: never).
  unsigned alarmSeconds = 0;
};

class ChildProcess {
 public:
  explicit ChildProcess(const ChildSetup& setup);
  ~ChildProcess();  // kills the child if it is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once the child has exited; nothing when it was ended by a
  // signal, or had not exited within `limit` (it is killed then).
  std::optional<int> Finish(std::chrono::milliseconds limit);
  // The same, waiting as long as the child runs.
  std::optional<int> Wait();

 private:
  pid_t pid_ = -1;
  bool finished_ = false;
};

// The standard output of a shell command line; nothing when no shell ran.
std::optional<std::string> CommandOutput(const std::string& command);

// A file's whole content; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

// Until `file` exists and is not empty, for up to `limit`; whether it is.
bool AwaitFile(const std::filesystem::path& file, std::chrono::milliseconds limit);

}  // namespace qvn::test

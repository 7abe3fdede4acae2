// Runs one of the built programs as a child process, the way a user would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qvn::test {

struct ToolRun {
  int exitCode = -1;  // -1 when the child did not exit normally
  std::string out, err;
};

struct RunOptions {
  // A run still going after this many seconds is ended by SIGALRM (0: never),
  // so that a tool that hangs fails its test instead of holding it up.
  unsigned timeoutSeconds = 0;
  // Run as the unprivileged user "nobody" (when the tests run as root), so
  // that file permissions count.
  bool asNobody = false;
  // Standard output into this file instead of ToolRun::out (opened for
  // reading only with `outReadOnly`, so that every write fails).
  std::filesystem::path out{};
  bool outReadOnly = false;
};

// Runs `program` with `args` in directory `cwd`, stdin from /dev/null.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& cwd, const RunOptions& options = {});

// The commands that `qvntool --help` lists, by name; empty when it fails.
std::vector<std::string> QvntoolCommands();

}  // namespace qvn::test

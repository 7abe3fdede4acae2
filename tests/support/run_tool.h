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

// Runs `program` with `args` in directory `cwd`, stdin from /dev/null.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& cwd);

}  // namespace qvn::test

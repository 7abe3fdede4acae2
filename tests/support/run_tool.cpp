#include "tests/support/run_tool.h"

#include <unistd.h>

#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/test_data.h"

namespace qvn::test {

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& cwd, const RunOptions& options) {
  TempDir capture;
  ChildSetup setup;
  setup.argv.push_back(program);
  if (options.asNobody && geteuid() == 0) {
    // The build tree may lie in a folder only its owner may enter (a scratch
    // clone under mktemp -d): nobody runs a copy from a folder open to all.
    std::filesystem::permissions(capture.path(), std::filesystem::perms::owner_all |
                                 std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                 std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    const std::filesystem::path copy = capture.path() / std::filesystem::path(program).filename();
    std::filesystem::copy_file(program, copy);
    setup.argv[0] = copy.string();
  }
  setup.argv.insert(setup.argv.end(), args.begin(), args.end());
  setup.cwd = cwd;
  setup.out = options.out.empty() ? capture / "out" : options.out;
  setup.outReadOnly = options.outReadOnly;
  setup.err = capture / "err";
  setup.asNobody = options.asNobody;
  setup.alarmSeconds = options.timeoutSeconds;
  ToolRun run;
  run.exitCode = ChildProcess(setup).Wait().value_or(-1);
  if (options.out.empty()) run.out = ReadText(setup.out);
  run.err = ReadText(setup.err);
  return run;
}

std::vector<std::string> QvntoolCommands() {
  const ToolRun help = RunTool(QVNTOOL_PATH, {"--help"}, std::filesystem::temp_directory_path());
  std::vector<std::string> commands;
  const size_t list = help.out.find("commands:");
  if (help.exitCode != 0 || list == std::string::npos) return commands;
  std::istringstream in(help.out.substr(list));
  // A command's line is indented by two; what follows it, by more.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0) commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  return commands;
}

}  // namespace qvn::test

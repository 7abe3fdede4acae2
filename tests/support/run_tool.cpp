#include "tests/support/run_tool.h"

#include "tests/support/child_process.h"
#include "tests/support/test_data.h"

namespace qvn::test {

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& cwd, const RunOptions& options) {
  TempDir capture;
  ChildSetup setup;
  setup.argv.push_back(program);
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

}  // namespace qvn::test

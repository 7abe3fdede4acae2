// qvntool check: a data set linted as the program will read it.
#include <cstdio>
#include <optional>

#include "platform/platform.h"
#include "shell/program_usage.h"
#include "tools/checks/data_check.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"

namespace qvn::tool {

int Check(const Args& args) {
  std::optional<std::filesystem::path> named;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.empty() && a[0] == '-') {
      seen.Note(a);
      if (TakeDataOption(args, i, named)) continue;
      throw UsageError{"unknown option " + Quoted(a)};
    }
    // The directory may also stand alone, as it always could.
    if (named) throw UsageError{"one data set at a time"};
    named = a;
  }
  const std::filesystem::path dir = ToolDataDirectory(named);
  const std::vector<Finding> findings = CheckDataSet(dir);
  int errors = 0;
  for (const Finding& f : findings) {
    std::printf("%s\n", FormatFinding(f).c_str());
    errors += f.error;
  }
  const int warnings = static_cast<int>(findings.size()) - errors;
  std::printf("%s: %d error%s, %d warning%s\n", EscapedPath(dir.string()).c_str(), errors, errors == 1 ? "" : "s", warnings,
              warnings == 1 ? "" : "s");
  // Without a level there was no data set to check at all.
  if (FindDataFile(dir, "qvntut8.map").empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", MissingDataHint(dir).c_str());
  }
  return errors > 0 ? 1 : 0;
}

}  // namespace qvn::tool

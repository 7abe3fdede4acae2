// qvntool check: a data set linted as the program will read it.
#include <cstdio>

#include "tools/checks/data_check.h"
#include "tools/commands/commands.h"

namespace qvn::tool {

int Check(const Args& args) {
  std::string named;
  for (const std::string& a : args) {
    if (!a.empty() && a[0] == '-') throw UsageError{"unknown option " + Quoted(a)};
    if (!named.empty()) throw UsageError{"one data set at a time"};
    named = a;
  }
  const std::string dir = named.empty() ? std::string(".") : named;
  const std::vector<Finding> findings = CheckDataSet(dir);
  int errors = 0;
  for (const Finding& f : findings) {
    std::printf("%s\n", FormatFinding(f).c_str());
    errors += f.error;
  }
  const int warnings = static_cast<int>(findings.size()) - errors;
  std::printf("%s: %d error%s, %d warning%s\n", EscapedPath(dir).c_str(), errors, errors == 1 ? "" : "s", warnings,
              warnings == 1 ? "" : "s");
  return errors > 0 ? 1 : 0;
}

}  // namespace qvn::tool

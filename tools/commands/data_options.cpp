/*
 * Handles --data for the commands that read a data set, then turns what was or was not given into
 * the directory to read.
 */
#include "tools/commands/data_options.h"

#include "shell/install_location.h"
#include "shell/program_usage.h"

namespace qvn::tool {

bool TakeDataOption(const Args& args, size_t& i, std::optional<std::filesystem::path>& named) {
  if (args[i] != "--data") return false;
  if (named) throw UsageError{"--data is given twice"};
  const std::string& dir = OptionValue(args, i, "a directory");
  // With an error_code, a path that cannot be examined counts as no directory instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) throw UsageError{"--data " + Escaped(dir) + ": no such directory"};
  named = dir;
  return true;
}

std::filesystem::path ToolDataDirectory(const std::optional<std::filesystem::path>& named) {
  return ChooseDataDirectory(named, ExecutableDirectory());
}

}  // namespace qvn::tool

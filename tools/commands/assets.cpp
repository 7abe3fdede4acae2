// qvntool assets: the default data set, made from nothing but this tool.
#include <cstdio>

#include "tools/art/default_data_set.h"
#include "tools/commands/commands.h"

namespace qvn::tool {

// Takes one DIR and an optional --force in either order and writes the default data set there.
// Returns 1 when files that differ were left as they are, 0 otherwise.
int Assets(const Args& args) {
  std::string dir;
  bool force = false;
  OptionsSeen seen;
  for (const std::string& a : args) {
    if (a == "--force") {
      seen.Note(a);
      force = true;
    } else if (a.empty() || a[0] == '-') throw UsageError{"unknown option " + Quoted(a)};
    else if (dir.empty()) dir = a;
    else throw UsageError{"assets needs one DIR"};
  }
  // The loop refuses an empty argument, so an empty dir here can only mean that no DIR was given.
  if (dir.empty()) throw UsageError{"assets needs one DIR"};
  const std::vector<std::filesystem::path> differing = WriteDefaultDataSet(dir, force);
  for (const std::filesystem::path& file : differing)
    std::fprintf(stderr, "qvntool: %s: differs from the default data set; not overwritten without --force\n",
                 EscapedPath(file.string()).c_str());
  return differing.empty() ? 0 : 1;
}

}  // namespace qvn::tool

// A level file as the tools read it, which is stricter than the program:
// `map show` and `map render` refuse what they could not show.
#pragma once

#include <string>

#include "world/level.h"

namespace qvn::tool {

// The level in `file`. Throws std::runtime_error naming the file when it is
// shorter than a level or a cell holds a code above 8 (the first such cell in
// the order of a level text's grid); bytes after the level are ignored with a
// warning on standard error.
LevelMapRecord ReadLevelFile(const std::string& file);

}  // namespace qvn::tool

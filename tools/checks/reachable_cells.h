// Which cells the player can ever walk to: from the start cell through empty
// cells and doors (which open), side by side.
#pragma once

#include <array>
#include <cstdint>

#include "world/level.h"

namespace qvn::tool {

// [x - 1][y - 1]: true for the empty and door cells joined to the start
// cell (7, 6) through empty and door cells, side by side; none when the
// start cell itself is a wall.
using CellFlags = std::array<std::array<bool, GridSize>, GridSize>;
CellFlags ReachableCells(const LevelMapRecord& level);

}  // namespace qvn::tool

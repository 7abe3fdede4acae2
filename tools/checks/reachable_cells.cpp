/*
 * Finds the cells joined to the start by a depth-first flood fill, using a vector as the stack and
 * the result grid as the record of visited cells.
 */
#include "tools/checks/reachable_cells.h"

#include <utility>
#include <vector>

#include "tools/formats/level_text.h"

namespace qvn::tool {

CellFlags ReachableCells(const LevelMapRecord& level) {
  CellFlags reached{};
  auto code = [&](int x, int y) { return level.Cells[x - 1][y - 1]; };
  if (!Passable(code(StartCellX, StartCellY))) return reached;
  std::vector<std::pair<int, int>> frontier = {{StartCellX, StartCellY}};
  reached[StartCellX - 1][StartCellY - 1] = true;
  while (!frontier.empty()) {
    const auto [x, y] = frontier.back();
    frontier.pop_back();
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : next) {
      if (!InGrid(static_cast<unsigned>(nx), static_cast<unsigned>(ny))) continue;
      if (reached[nx - 1][ny - 1] || !Passable(code(nx, ny))) continue;
      // Marking a cell when it is pushed, not when it is popped, keeps a cell with several reached
      // neighbours from being pushed twice, so the loop ends.
      reached[nx - 1][ny - 1] = true;
      frontier.push_back({nx, ny});
    }
  }
  return reached;
}

}  // namespace qvn::tool

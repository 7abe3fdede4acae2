// What holds after every pass of the frame loop, whatever the keys: checked
// by the soak run after each pass.
//
// - The frame count equals the presentations.
// - The player stays on the grid and inside no wall cell, but where the
//   collision rules put it there: a step that crosses both cell boundaries
//   at once ends in the cell diagonally ahead, which is never probed, and
//   nothing moves the player out again.
// - The grid changes only at doors, between code 5 and 0, and a door cell is
//   0 only while one of its records holds it open.
// - Every record in the door table is for a door cell of the level, with its
//   slide, state and timer in range, and the table is in the order of age:
//   each pass advances every record one step of its life (32 opening, 149
//   held, 32 closing) and removes it after the last; new records join at the
//   end. Two records of one cell are allowed (Space on a door still moving
//   adds one) and only counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/level.h"

namespace qvn::tool {

class WorldInvariants {
 public:
  // Checks the engine's state after a pass; `presented` is the platform's
  // count of presentations. The first call takes the grid as the level was
  // loaded: no door can have moved a cell yet. One line for each invariant
  // that does not hold, empty when all do.
  std::vector<std::string> AfterPass(uint32_t presented);

  struct Tally {
    uint64_t passes = 0;
    uint64_t doorsStarted = 0;
    uint64_t passesWithSharedCells = 0;  // two records of one door cell
    uint64_t cornerEntries = 0;          // steps into a wall cell past its corner
    int mostDoors = 0;                   // records in use at once
    int cellsVisited = 0;                // grid cells the player has stood in
  };
  const Tally& tally() const { return tally_; }

 private:
  struct Record {
    uint8_t cellX, cellY;
    int stage;  // 1..213: visits since the record was added
  };
  void CheckPlayer(std::vector<std::string>& broken);
  void CheckGridAndDoors(std::vector<std::string>& broken);

  bool started_ = false;
  LevelMapRecord loaded_{};
  std::vector<Record> previous_;
  std::vector<bool> visited_ = std::vector<bool>(GridSize * GridSize, false);
  Tally tally_;
};

}  // namespace qvn::tool

/*
 * Checks the engine's global state after a pass against the level as loaded and the door table of
 * the pass before. AfterPass copies the grid on its first call, counts the pass, then runs the
 * player check and the grid and door check, which add their lines to one list. Each door record is
 * reduced to its cell and a single age, so a correct pass simply adds one to each age. This needs
 * one call after every pass, since a skipped one would upset both the frame count and the ages.
 */
#include "tools/checks/world_invariants.h"

#include <algorithm>

#include "control/player.h"
#include "shell/driver.h"
#include "world/door_table.h"

namespace qvn::tool {

namespace {

// A record's life in visits of UpdateDoors, from 1 after the pass it was
// added in: opening 1..32 (slide 4..128), held open 33..181 (timer 149..1),
// closing 182..213 (slide 124..0); removed at the 214th.
constexpr int LastStage = 213;

// Joins the three phases into one rising count: opening at slide 4 gives 1, held with timer 149
// gives 33, closing at slide 124 gives 182 and at slide 0 gives 213. Any other state would be
// taken for closing, so FieldsWrong has to accept the record first.
int StageOf(const DoorSlot& door) {
  if (door.State == DoorOpening) return door.Slide / 4;
  if (door.State == DoorHeldOpen) return 182 - door.Timer;
  return 182 + (124 - door.Slide) / 4;
}

// Why the record's fields are out of range, or empty.
std::string FieldsWrong(const DoorSlot& door) {
  if (door.SavedCode != CellDoor) return "saved code " + std::to_string(door.SavedCode);
  // StageOf divides the slide by 4, so a remainder would be lost there: an opening slide of 6
  // would pass as stage 1.
  if (door.Slide % 4 != 0 || door.Slide > 128) return "slide " + std::to_string(door.Slide);
  switch (door.State) {
    case DoorOpening:
      if (door.Slide == 0) return "opening at slide 0 after its first pass";
      return "";
    case DoorHeldOpen:
      if (door.Slide != 128) return "held open at slide " + std::to_string(door.Slide);
      if (door.Timer < 1 || door.Timer > 149) return "held open with timer " + std::to_string(door.Timer);
      return "";
    case DoorClosing:
      if (door.Slide > 124) return "closing at slide " + std::to_string(door.Slide);
      if (door.Timer != 0) return "closing with timer " + std::to_string(door.Timer);
      return "";
    default:
      return "state " + std::to_string(door.State);
  }
}

std::string CellText(unsigned x, unsigned y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

std::vector<std::string> WorldInvariants::AfterPass(uint32_t presented) {
  if (!started_) {
    loaded_ = LevelMap;
    started_ = true;
  }
  ++tally_.passes;
  std::vector<std::string> broken;
  if (static_cast<int64_t>(FrameCount) != static_cast<int64_t>(presented) ||
      static_cast<uint64_t>(FrameCount) != tally_.passes)
    broken.push_back("frame count " + std::to_string(FrameCount) + " after " + std::to_string(tally_.passes) +
                     " passes and " + std::to_string(presented) + " presentations");
  CheckPlayer(broken);
  CheckGridAndDoors(broken);
  for (std::string& line : broken) line = "frame " + std::to_string(tally_.passes) + ": " + line;
  return broken;
}

void WorldInvariants::CheckPlayer(std::vector<std::string>& broken) {
  const unsigned x = PlayerX / unsigned(CellUnits) + 1, y = PlayerY / unsigned(CellUnits) + 1;
  if (!InGrid(x, y)) {
    broken.push_back("the player at (" + std::to_string(PlayerX) + ", " + std::to_string(PlayerY) +
                     ") is off the grid");
    return;
  }
  // Marked before the wall test, so a wall cell entered past its corner counts as visited too.
  if (!visited_[(x - 1) * GridSize + (y - 1)]) {
    visited_[(x - 1) * GridSize + (y - 1)] = true;
    ++tally_.cellsVisited;
  }
  if (Passable(Grid(x, y))) return;
  // Where this pass's step began: the same cell (it was inside already) or
  // one diagonally across a corner.
  if (x == OldCellX && y == OldCellY) return;
  // A step from (3, 4) to (4, 5) changes both coordinates and is only counted; one from (3, 4) to
  // (4, 4) crosses a single boundary and is reported below.
  if (x != OldCellX && y != OldCellY) {
    ++tally_.cornerEntries;
    return;
  }
  broken.push_back("the player stepped from " + CellText(OldCellX, OldCellY) + " into the wall cell " +
                   CellText(x, y) + " of code " + std::to_string(Grid(x, y)));
}

void WorldInvariants::CheckGridAndDoors(std::vector<std::string>& broken) {
  // The loops below index Doors from 1 up to DoorCount, so a count beyond the table must stop the
  // check here.
  if (DoorCount > MaxDoors) {
    broken.push_back("the door table holds " + std::to_string(DoorCount) + " records");
    return;
  }
  std::vector<Record> now;
  bool shared = false;
  for (int d = 1; d <= DoorCount; ++d) {
    const DoorSlot& door = Doors[d];
    const std::string name = "door record " + std::to_string(d) + " at " + CellText(door.CellX, door.CellY);
    // The loaded level is asked, not the current grid, because an open door's cell holds 0 there.
    // InGrid comes first as it guards the index.
    if (!InGrid(door.CellX, door.CellY) || loaded_.Cells[door.CellX - 1][door.CellY - 1] != CellDoor) {
      broken.push_back(name + " is not for a door cell of the level");
      return;
    }
    if (const std::string wrong = FieldsWrong(door); !wrong.empty()) {
      broken.push_back(name + ": " + wrong);
      return;
    }
    for (const Record& r : now) shared = shared || (r.cellX == door.CellX && r.cellY == door.CellY);
    now.push_back({door.CellX, door.CellY, StageOf(door)});
  }
  // Adds at most 1 for a pass, however many records share cells.
  tally_.passesWithSharedCells += shared;
  tally_.mostDoors = std::max(tally_.mostDoors, static_cast<int>(DoorCount));

  // Last pass's records one step on, without those at their end, then the new ones.
  std::vector<Record> expected;
  for (const Record& r : previous_)
    if (r.stage < LastStage) expected.push_back({r.cellX, r.cellY, r.stage + 1});
  // The sizes are unsigned, so a table shorter than expected must not reach the subtraction, which
  // would wrap.
  size_t added = now.size() >= expected.size() ? now.size() - expected.size() : 0;
  bool aged = now.size() >= expected.size() && added <= 2;
  for (size_t i = 0; aged && i < now.size(); ++i) {
    // Past the expected records the wanted cell is the record's own, so a new record is tested
    // only for being at stage 1.
    const Record want = i < expected.size() ? expected[i] : Record{now[i].cellX, now[i].cellY, 1};
    aged = now[i].cellX == want.cellX && now[i].cellY == want.cellY && now[i].stage == want.stage;
  }
  if (!aged) {
    std::string table;
    for (const Record& r : now) table += " " + CellText(r.cellX, r.cellY) + "@" + std::to_string(r.stage);
    broken.push_back("the door table" + (table.empty() ? std::string(" is empty") : table) +
                     " does not follow from the last pass's by one step of each door's life");
  }
  tally_.doorsStarted += aged ? added : 0;
  // Stored even after a mismatch, so the next pass is compared with this table and one break is
  // not reported again every pass.
  previous_ = std::move(now);

  for (unsigned x = 1; x <= GridSize; ++x)
    for (unsigned y = 1; y <= GridSize; ++y) {
      const uint8_t was = loaded_.Cells[x - 1][y - 1], is = Grid(x, y);
      if (was != CellDoor) {
        if (is != was) {
          broken.push_back("cell " + CellText(x, y) + " holds " + std::to_string(is) + ", loaded as " +
                           std::to_string(was));
          return;
        }
        continue;
      }
      if (is == CellDoor) continue;
      bool held = false;
      // Two records may share the cell, so one of them being held open is enough to allow the 0.
      for (int d = 1; d <= DoorCount; ++d)
        held = held || (Doors[d].CellX == x && Doors[d].CellY == y && Doors[d].State == DoorHeldOpen);
      if (is != CellEmpty || !held) {
        broken.push_back("door cell " + CellText(x, y) + " holds " + std::to_string(is) +
                         (held ? "" : " with no record holding it open"));
        return;
      }
    }
}

}  // namespace qvn::tool

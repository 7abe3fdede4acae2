#include "control/collision.h"

#include "control/player.h"
#include "world/level.h"

namespace qvn {

namespace {

constexpr uint16_t ProbeReach = 32;  // half a cell

// A cell outside the grid blocks, so an open border keeps the player in and
// nothing outside the grid is ever read.
bool Blocked(uint16_t cellX, uint16_t cellY) {
  return !InGrid(cellX, cellY) || Grid(cellX, cellY) != CellEmpty;
}

uint16_t CellOf(uint16_t world) { return static_cast<uint16_t>(world / 64 + 1); }

}  // namespace

// Each axis probes half a cell ahead in the old row or column only, and a hit
// sets that coordinate back to the centre line of the old cell.
void MovePlayer() {
  OldCellX = CellOf(PlayerX);
  OldCellY = CellOf(PlayerY);
  PlayerX = static_cast<uint16_t>(PlayerX + StepX);
  PlayerY = static_cast<uint16_t>(PlayerY + StepY);

  const uint16_t lowCentreX = static_cast<uint16_t>((OldCellX - 1) * 64 + ProbeReach);
  const uint16_t highCentreX = static_cast<uint16_t>(OldCellX * 64 - ProbeReach);
  const uint16_t lowCentreY = static_cast<uint16_t>((OldCellY - 1) * 64 + ProbeReach);
  const uint16_t highCentreY = static_cast<uint16_t>(OldCellY * 64 - ProbeReach);

  if (StepX > 0 && Blocked(CellOf(static_cast<uint16_t>(PlayerX + ProbeReach)), OldCellY)) {
    PlayerX = highCentreX;
    IceHeading = PlayerAngle;
  }
  if (StepX < 0 && Blocked(CellOf(static_cast<uint16_t>(PlayerX - ProbeReach)), OldCellY)) {
    PlayerX = lowCentreX;
    IceHeading = PlayerAngle;
  }
  if (StepY > 0 && Blocked(OldCellX, CellOf(static_cast<uint16_t>(PlayerY + ProbeReach)))) {
    PlayerY = highCentreY;
    IceHeading = PlayerAngle;
  }
  if (StepY < 0 && Blocked(OldCellX, CellOf(static_cast<uint16_t>(PlayerY - ProbeReach)))) {
    PlayerY = lowCentreY;
    IceHeading = PlayerAngle;
  }
}

}  // namespace qvn

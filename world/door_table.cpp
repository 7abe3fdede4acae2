#include "world/door_table.h"

namespace qvn {

DoorTable DoorState;

uint8_t FindDoor(const DoorTable& table, uint8_t cellX, uint8_t cellY) {
  for (uint8_t d = 1; d <= table.DoorCount && d <= MaxDoors; ++d)
    if (table.Doors[d].CellX == cellX && table.Doors[d].CellY == cellY) return d;
  return 0;
}

uint8_t FindDoor(uint8_t cellX, uint8_t cellY) { return FindDoor(DoorState, cellX, cellY); }

}  // namespace qvn

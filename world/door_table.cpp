#include "world/door_table.h"

namespace qvn {

DoorTable DoorState;

uint8_t FindDoor(uint8_t cellX, uint8_t cellY) {
  for (uint8_t d = 1; d <= DoorCount; ++d)
    if (Doors[d].CellX == cellX && Doors[d].CellY == cellY) return d;
  return 0;
}

}  // namespace qvn

/*
 * Looks up a cell's moving door by linear search, oldest record first.
 */
#include "world/door_table.h"

namespace qvn {

DoorTableState DoorTable;

uint8_t FindDoor(const DoorTableState& table, uint8_t cellX, uint8_t cellY) {
  // The MaxDoors test keeps d inside Slots even if a copied table's Count is larger.
  for (uint8_t d = 1; d <= table.Count && d <= MaxDoors; ++d)
    if (table.Slots[d].CellX == cellX && table.Slots[d].CellY == cellY) return d;
  return 0;
}

uint8_t FindDoor(uint8_t cellX, uint8_t cellY) { return FindDoor(DoorTable, cellX, cellY); }

}  // namespace qvn

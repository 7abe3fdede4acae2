#include "world/door_table.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "shell/driver.h"

namespace qvn {
namespace {

// The record's fields in their order and widths.
static_assert(offsetof(DoorSlot, Slide) == 0 && offsetof(DoorSlot, State) == 1 &&
              offsetof(DoorSlot, Timer) == 2 && offsetof(DoorSlot, CellX) == 4 &&
              offsetof(DoorSlot, CellY) == 5 && offsetof(DoorSlot, SavedCode) == 6);
static_assert(sizeof(Doors) / sizeof(Doors[0]) == MaxDoors + 1 && MaxDoors == 11);

void SetDoors(std::initializer_list<std::pair<uint8_t, uint8_t>> cells) {
  DoorCount = 0;
  for (auto [x, y] : cells) Doors[++DoorCount] = {0, DoorOpening, 0, x, y, 5};
}

TEST(FindDoor, SearchesTheRecordsInUseOldestFirst) {
  ResetProgramState();
  // Records beyond DoorCount are never looked at.
  Doors[1] = {0, DoorOpening, 0, 4, 4, 5};
  EXPECT_EQ(FindDoor(4, 4), 0);
  EXPECT_EQ(FindDoor(0, 0), 0);

  SetDoors({{4, 4}, {9, 2}, {4, 4}, {2, 9}});
  EXPECT_EQ(FindDoor(4, 4), 1);  // two records of one cell: the older
  EXPECT_EQ(FindDoor(9, 2), 2);
  EXPECT_EQ(FindDoor(2, 9), 4);
  EXPECT_EQ(FindDoor(9, 9), 0);

}

}  // namespace
}  // namespace qvn

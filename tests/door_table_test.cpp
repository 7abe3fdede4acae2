#include "world/door_table.h"

#include <gtest/gtest.h>

#include "shell/driver.h"

namespace qvn {
namespace {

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

#include "control/collision.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "control/keyboard.h"
#include "control/motion.h"
#include "control/player.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tests/support/test_data.h"
#include "world/level.h"

namespace qvn {
namespace {

using test::Cell;
using test::ClosedLevel;

struct Walk {
  uint16_t x, y;
  int16_t stepX, stepY;
};

struct Where {
  uint16_t x, y;
  bool operator==(const Where&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Where& w) {
  return os << "(" << w.x << ", " << w.y << ")";
}

class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    LevelMap = ClosedLevel();
  }

  // One movement step; the view angle is kept apart from the heading so that
  // a set-back shows in IceHeading.
  static Where Move(const Walk& w) {
    PlayerX = w.x;
    PlayerY = w.y;
    StepX = w.stepX;
    StepY = w.stepY;
    PlayerAngle = 500;
    IceHeading = 77;
    MovePlayer();
    return {PlayerX, PlayerY};
  }
};

// Walls around cell (7, 6), which covers x 384..447 and y 320..383; its
// centre lines are x = 416 and y = 352.
TEST_F(CollisionTest, ProbesHalfACellAheadAndSetsBackToTheCentreLine) {
  struct Case {
    const char* what;
    int wallX, wallY;
    Walk walk;
    Where after;
    bool setBack;
  } cases[] = {
      {"east, probe short of the wall", 8, 6, {400, 352, 6, 0}, {406, 352}, false},
      {"east, probe at the last free unit", 8, 6, {409, 352, 6, 0}, {415, 352}, false},
      {"east, probe reaches the wall", 8, 6, {410, 352, 6, 0}, {416, 352}, true},
      {"east, stepping past the line is set back", 8, 6, {416, 352, 6, 0}, {416, 352}, true},
      {"west, probe short", 6, 6, {430, 352, -6, 0}, {424, 352}, false},
      {"west, probe reaches", 6, 6, {421, 352, -6, 0}, {416, 352}, true},
      {"west, set back forward to the line", 6, 6, {419, 352, -6, 0}, {416, 352}, true},
      {"south, probe short", 7, 7, {416, 340, 0, 11}, {416, 351}, false},
      {"south, probe reaches", 7, 7, {416, 342, 0, 11}, {416, 352}, true},
      {"north, probe reaches", 7, 5, {416, 362, 0, -11}, {416, 352}, true},
      {"north, probe short", 7, 5, {416, 370, 0, -6}, {416, 364}, false},
      // Sliding: the blocked axis is set back, the other moves on.
      {"east wall, moving south-east", 8, 6, {440, 340, 5, 4}, {416, 344}, true},
      {"south wall, moving south-west", 7, 7, {400, 370, -4, 5}, {396, 352}, true},
      // The probe lies in the old row: a wall one row further is not seen.
      {"wall diagonally ahead", 8, 7, {440, 380, 6, 2}, {446, 382}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Cell(LevelMap, c.wallX, c.wallY) = 1;
    EXPECT_EQ(Move(c.walk), c.after);
    EXPECT_EQ(OldCellX, 7);
    EXPECT_EQ(OldCellY, 6);
    EXPECT_EQ(IceHeading, c.setBack ? 500 : 77);
  }
}

TEST_F(CollisionTest, EveryNonEmptyCodeBlocksAndOnlyEmptyPasses) {
  for (uint8_t code = 0; code <= MaxCellCode; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    SetUp();
    Cell(LevelMap, 8, 6) = code;
    const Where after = Move({430, 352, 5, 0});
    EXPECT_EQ(after, (Where{static_cast<uint16_t>(code == 0 ? 435 : 416), 352}));
  }
}

TEST_F(CollisionTest, ZeroStepMakesNoTestOnItsAxis) {
  // Past the end of a wall along y, then beside it closer than 32 units.
  Cell(LevelMap, 8, 6) = 1;
  EXPECT_EQ(Move({440, 400, 0, -20}), (Where{440, 380}));
  EXPECT_EQ(IceHeading, 77);
  // Moving on along y only: no x test, although the wall is 8 units away.
  EXPECT_EQ(Move({440, 380, 0, -20}), (Where{440, 360}));
  // The first step toward it is set back to the centre line, 24 units behind.
  EXPECT_EQ(Move({440, 360, 1, 0}), (Where{416, 360}));
  EXPECT_EQ(IceHeading, 500);
}

TEST_F(CollisionTest, OutsideCornerCanBeEnteredDiagonally) {
  Cell(LevelMap, 8, 7) = 1;  // only the diagonal cell is a wall
  EXPECT_EQ(Move({440, 376, 10, 10}), (Where{450, 386}));
  EXPECT_EQ(IceHeading, 77);
  EXPECT_EQ(Grid(PlayerX / 64 + 1, PlayerY / 64 + 1), 1);
  // Later steps start from that cell as from any other: probes that fall in
  // it set the player to its centre lines, one that reaches an empty
  // neighbour lets the player out.
  EXPECT_EQ(Move({450, 386, 3, 3}), (Where{480, 416}));
  EXPECT_EQ(OldCellX, 8);
  EXPECT_EQ(OldCellY, 7);
  EXPECT_EQ(IceHeading, 500);
  EXPECT_EQ(Move({480, 416, 4, 0}), (Where{484, 416}));
}

TEST_F(CollisionTest, DoorCellBlocksWhileItHoldsTheDoorCode) {
  // Held open (cell 0): the player walks in.
  EXPECT_EQ(Move({430, 352, 10, 0}), (Where{440, 352}));
  EXPECT_EQ(Move({440, 352, 10, 0}), (Where{450, 352}));
  // It closes with the player inside: a probe inside the door cell sets the
  // player to that cell's centre line, a probe into an empty neighbour lets
  // the player walk out.
  Cell(LevelMap, 8, 6) = 5;
  EXPECT_EQ(Move({470, 352, 3, 0}), (Where{480, 352}));
  EXPECT_EQ(IceHeading, 500);
  EXPECT_EQ(Move({480, 352, 3, 0}), (Where{483, 352}));  // probe 515 is in cell 9
  EXPECT_EQ(Move({470, 352, -3, 0}), (Where{467, 352}));  // probe 435 is in cell 7
  EXPECT_EQ(Move({500, 352, -3, 0}), (Where{480, 352}));  // probe 465 is in cell 8
}

// Without a closed border the cells outside the grid block, so the player
// stays inside and nothing outside the grid is read. Positions wrap as
// unsigned 16-bit values.
TEST_F(CollisionTest, CellsOutsideTheGridBlock) {
  struct Case {
    const char* what;
    Walk walk;
    Where after;
  } cases[] = {
      {"west edge, probe wraps below 0", {32, 352, -5, 0}, {32, 352}},
      {"west edge, position wraps below 0", {3, 352, -5, 0}, {32, 352}},
      {"near the west edge, still inside", {40, 352, -5, 0}, {35, 352}},
      {"east edge", {6368, 352, 5, 0}, {6368, 352}},
      {"north edge", {416, 32, 0, -5}, {416, 32}},
      {"south edge", {416, 6368, 0, 5}, {416, 6368}},
      {"south edge, still inside", {416, 6360, 0, 5}, {416, 6365}},
      {"old column outside", {7000, 352, 0, 5}, {7000, 352}},
      {"old row outside", {416, 7000, 5, 0}, {416, 7000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::memset(LevelMap.Cells, 0, sizeof LevelMap.Cells);
    EXPECT_EQ(Move(c.walk), c.after);
  }
}

TEST_F(CollisionTest, RecordsTheOldCellAndLeavesTheSpeedsAlone) {
  Cell(LevelMap, 8, 6) = 1;
  TurnSpeed = -14.0;
  MoveSpeed = 5.7624;
  EXPECT_EQ(Move({447, 383, 6, 1}), (Where{416, 384}));
  EXPECT_EQ(OldCellX, 7);
  EXPECT_EQ(OldCellY, 6);
  EXPECT_EQ(TurnSpeed, -14.0);
  EXPECT_EQ(MoveSpeed, 5.7624);
  EXPECT_EQ(Move({416, 384, 0, 0}), (Where{416, 384}));
  EXPECT_EQ(OldCellX, 7);
  EXPECT_EQ(OldCellY, 7);
}

// On ice a set-back turns the direction of travel to the view, at the speed
// the slide had: sliding east into a wall while looking south slides on south.
TEST_F(CollisionTest, IcySlideTurnsToTheViewAtAWall) {
  InitAngleConstants();
  Cell(LevelMap, 8, 6) = 1;
  PlayerX = 436;
  PlayerY = 352;
  PlayerAngle = 326;
  IceHeading = 0;
  MoveSpeed = 3.0;
  TurnInput = 0;
  MoveInput = 0;
  MoveIcy(StepX, StepY);
  MovePlayer();
  EXPECT_EQ(MoveSpeed, 3.0 * 0.99);
  EXPECT_EQ(PlayerX, 416);
  EXPECT_EQ(PlayerY, 352);
  EXPECT_EQ(IceHeading, 326);
  MoveIcy(StepX, StepY);
  MovePlayer();
  EXPECT_EQ(MoveSpeed, 3.0 * 0.99 * 0.99);
  EXPECT_EQ(StepX, 0);
  EXPECT_EQ(StepY, 3);
  EXPECT_EQ(PlayerX, 416);
  EXPECT_EQ(PlayerY, 355);
  EXPECT_EQ(IceHeading, 326);
}

}  // namespace
}  // namespace qvn

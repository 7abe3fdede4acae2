#include "control/doors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/player.h"
#include "raycast/tracers.h"
#include "tests/support/maze.h"
#include "world/door_table.h"

namespace qvn {
namespace {

constexpr uint16_t Unset = 777;  // a Timer value no step of the lifecycle writes

struct Record {
  uint8_t cellX, cellY, slide, state;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  return os << "(" << int(r.cellX) << ", " << int(r.cellY) << ") slide " << int(r.slide)
            << " state " << int(r.state);
}

std::vector<Record> Records() {
  std::vector<Record> out;
  for (int d = 1; d <= DoorCount; ++d)
    out.push_back({Doors[d].CellX, Doors[d].CellY, Doors[d].Slide, Doors[d].State});
  return out;
}

// What the view ray from the middle of cell (7, 6) along Angle0 sees.
struct Seen {
  uint8_t code, tex;
};
Seen LookEast() {
  uint16_t hx, hy, cx, cy;
  uint8_t tex = 0;
  const uint8_t code = TraceXLines(416, 352, 0, hx, hy, tex, cx, cy);
  return {code, tex};
}

class DoorsTest : public ::testing::Test {
 protected:
  // Space pressed with the player at (x, y); its last step began in its
  // current cell unless the test says otherwise.
  static void Space(int x, int y, int angle) {
    OldCellX = static_cast<uint16_t>(x / 64 + 1);
    OldCellY = static_cast<uint16_t>(y / 64 + 1);
    OpenDoorAhead(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(angle));
  }
  void AddRecord(int x, int y, uint8_t slide, uint8_t state, uint16_t timer) {
    maze.AddDoor(x, y, slide);
    Doors[DoorCount].State = state;
    Doors[DoorCount].Timer = timer;
  }

  test::Maze maze;
};

TEST_F(DoorsTest, LifecycleVisitByVisit) {
  maze.Set(10, 6, 5);
  AddRecord(10, 6, 0, DoorOpening, Unset);
  struct Row {
    int first, last;
    uint8_t state;
    int slide, slideStep;  // at the first visit of the row, and per visit after it
    int timer, timerStep;
    uint8_t grid;
  } rows[] = {
      {1, 31, DoorOpening, 4, 4, Unset, 0, 5},
      {32, 32, DoorOpening, 128, 0, Unset, 0, 5},
      {33, 33, DoorHeldOpen, 128, 0, 149, 0, 0},
      {34, 181, DoorHeldOpen, 128, 0, 148, -1, 0},
      {182, 182, DoorClosing, 124, 0, 0, 0, 5},
      {183, 212, DoorClosing, 120, -4, 0, 0, 5},
      {213, 213, DoorClosing, 0, 0, 0, 0, 5},
  };
  int visit = 0;
  for (const Row& row : rows) {
    for (visit = row.first; visit <= row.last; ++visit) {
      SCOPED_TRACE("visit " + std::to_string(visit));
      UpdateDoors();
      const int k = visit - row.first;
      ASSERT_EQ(DoorCount, 1);
      EXPECT_EQ(Doors[1].State, row.state);
      EXPECT_EQ(Doors[1].Slide, row.slide + k * row.slideStep);
      EXPECT_EQ(Doors[1].Timer, row.timer + k * row.timerStep);
      EXPECT_EQ(maze.At(10, 6), row.grid);
    }
  }
  UpdateDoors();  // visit 214
  EXPECT_EQ(DoorCount, 0);
  EXPECT_EQ(FindDoor(10, 6), 0);
  EXPECT_EQ(maze.At(10, 6), 5);
  UpdateDoors();  // an empty table: nothing to do
  EXPECT_EQ(DoorCount, 0);
  EXPECT_EQ(maze.At(10, 6), 5);
}

// A removal moves the records behind it down; in the same pass each of them
// is visited once, under its new number.
TEST_F(DoorsTest, RemovalInTheMiddleVisitsEveryLaterRecordOnce) {
  maze.Set(23, 20, 0);  // held open
  for (int x : {20, 21, 22, 24}) maze.Set(x, 20, 5);
  AddRecord(20, 20, 20, DoorOpening, Unset);
  AddRecord(21, 20, 0, DoorClosing, 0);   // shut: removed
  AddRecord(22, 20, 0, DoorClosing, 0);   // shut: removed right after
  AddRecord(23, 20, 128, DoorHeldOpen, 1);  // its timer runs out now
  AddRecord(24, 20, 124, DoorOpening, Unset);
  UpdateDoors();
  EXPECT_EQ(Records(), (std::vector<Record>{{20, 20, 24, DoorOpening},
                                            {23, 20, 124, DoorClosing},
                                            {24, 20, 128, DoorOpening}}));
  EXPECT_EQ(maze.At(23, 20), 5);
  EXPECT_EQ(FindDoor(21, 20), 0);
  EXPECT_EQ(FindDoor(22, 20), 0);
  EXPECT_EQ(FindDoor(23, 20), 2);
  EXPECT_EQ(FindDoor(24, 20), 3);

  // The last record removed, and then the first.
  Doors[3].State = DoorClosing;
  Doors[3].Slide = 0;
  UpdateDoors();
  EXPECT_EQ(Records(), (std::vector<Record>{{20, 20, 28, DoorOpening},
                                            {23, 20, 120, DoorClosing}}));
  Doors[1].State = DoorClosing;
  Doors[1].Slide = 0;
  UpdateDoors();
  EXPECT_EQ(Records(), (std::vector<Record>{{23, 20, 116, DoorClosing}}));
  EXPECT_EQ(FindDoor(23, 20), 1);
}

// Distances as IntSqrt gives them: 73 opens, 74 does not, whichever tracer
// finds the door, at the axis angles where only one tracer is asked too.
TEST_F(DoorsTest, OpensTheDoorAheadWithinReach) {
  struct Case {
    const char* what;
    int doorX, doorY;
    int x, y, angle;
    bool opens;
  } cases[] = {
      {"east, 73", 10, 6, 535, 352, 0, true},
      {"east, 74", 10, 6, 534, 352, 0, false},
      {"east as Angle360, 73", 10, 6, 535, 352, 1302, true},
      {"east as Angle360, 74", 10, 6, 534, 352, 1302, false},
      {"west, 73", 4, 6, 297, 352, 651, true},
      {"west, 74", 4, 6, 298, 352, 651, false},
      {"south, 73", 7, 8, 416, 407, 326, true},
      {"south, 74", 7, 8, 416, 406, 326, false},
      {"north, 73", 7, 4, 416, 297, 976, true},
      {"north, 74", 7, 4, 416, 298, 976, false},
      {"east, oblique, 73", 10, 6, 535, 352, 10, true},
      {"east, oblique, 74", 10, 6, 534, 352, 10, false},
      {"adjacent", 10, 6, 570, 352, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorCount = 0;
    LevelMap = test::ClosedLevel();
    maze.Set(c.doorX, c.doorY, 5);
    Space(c.x, c.y, c.angle);
    if (c.opens) {
      ASSERT_EQ(DoorCount, 1);
      EXPECT_EQ(Records()[0], (Record{uint8_t(c.doorX), uint8_t(c.doorY), 0, DoorOpening}));
      EXPECT_EQ(Doors[1].SavedCode, 5);
    } else {
      EXPECT_EQ(DoorCount, 0);
    }
    EXPECT_EQ(maze.At(c.doorX, c.doorY), 5);
  }
}

TEST_F(DoorsTest, OnlyTheViewRayCounts) {
  // A door beside the player, with a wall ahead.
  maze.Set(9, 7, 5);
  maze.Set(10, 6, 1);
  Space(535, 352, 0);
  EXPECT_EQ(DoorCount, 0);
  // A door behind a wall.
  maze.Set(11, 6, 5);
  Space(570, 352, 0);
  EXPECT_EQ(DoorCount, 0);
  // Facing the first door it opens.
  Space(535, 352, 326);
  EXPECT_EQ(Records(), (std::vector<Record>{{9, 7, 0, DoorOpening}}));
}

// A ray through the opened part sees what lies behind the door; one that
// stops at a moving door gives it a second record, since the guard looks at
// the player's cell.
TEST_F(DoorsTest, MovingDoorIsPassedOrGetsASecondRecord) {
  maze.Set(10, 6, 5);
  maze.Set(11, 6, 2);
  AddRecord(10, 6, 68, DoorOpening, Unset);  // the ray's column 64 lies in the open part
  Space(535, 352, 0);
  EXPECT_EQ(DoorCount, 1);
  EXPECT_EQ(maze.At(10, 6), 5);

  Doors[1].Slide = 64;  // column 64 is the door's edge: the ray stops
  Space(535, 352, 0);
  EXPECT_EQ(Records(), (std::vector<Record>{{10, 6, 64, DoorOpening}, {10, 6, 0, DoorOpening}}));

  DoorCount = 1;
  Doors[1] = {40, DoorClosing, 0, 10, 6, 5};
  Space(535, 352, 0);
  EXPECT_EQ(Records(), (std::vector<Record>{{10, 6, 40, DoorClosing}, {10, 6, 0, DoorOpening}}));
}

// Two records of one cell: each empties the cell when its own slide reaches
// 128 and restores it when its own timer runs out; the older one is drawn
// until it is removed, then the newer one.
TEST_F(DoorsTest, SecondRecordOfACell) {
  maze.Set(10, 6, 5);
  AddRecord(10, 6, 64, DoorOpening, Unset);
  Space(535, 352, 0);
  ASSERT_EQ(DoorCount, 2);
  struct Check {
    int pass;
    uint8_t grid;
    uint8_t count;
    uint8_t drawnSlide;  // the slide of the record FindDoor finds
    Seen seen;           // 1: the ray passes the door to the border
  } checks[] = {
      {1, 5, 2, 68, {1, 64}},   {16, 5, 2, 128, {1, 64}},  {17, 0, 2, 128, {1, 64}},
      {33, 0, 2, 128, {1, 64}}, {165, 0, 2, 128, {1, 64}}, {166, 5, 2, 124, {1, 64}},
      {182, 5, 2, 60, {5, 4}},  {190, 5, 2, 28, {5, 36}},  {197, 5, 2, 0, {5, 64}},
      {198, 5, 1, 60, {5, 4}},  {205, 5, 1, 32, {5, 32}},  {213, 5, 1, 0, {5, 64}},
      {214, 5, 0, 0, {5, 64}},
  };
  int pass = 0;
  for (const Check& c : checks) {
    while (pass < c.pass) {
      UpdateDoors();
      ++pass;
    }
    SCOPED_TRACE("pass " + std::to_string(pass));
    EXPECT_EQ(maze.At(10, 6), c.grid);
    ASSERT_EQ(DoorCount, c.count);
    const uint8_t d = FindDoor(10, 6);
    EXPECT_EQ(d, c.count == 0 ? 0 : 1);
    if (d != 0) {
      EXPECT_EQ(Doors[d].Slide, c.drawnSlide);
    }
    const Seen seen = LookEast();
    EXPECT_EQ(seen.code, c.seen.code);
    if (seen.code == 5) {
      EXPECT_EQ(seen.tex, c.seen.tex);
    }
  }
  // The newer record restored the code as its own timer ran out.
  EXPECT_EQ(maze.At(10, 6), 5);
}

TEST_F(DoorsTest, NothingOpensWhileThePlayersCellHasARecord) {
  maze.Set(10, 6, 5);
  maze.Set(9, 6, 0);
  AddRecord(9, 6, 128, DoorHeldOpen, 40);  // the player stands in this doorway
  struct Case {
    const char* what;
    uint16_t oldX, oldY;
    bool opens;
  } cases[] = {
      {"began the step in the doorway", 9, 6, false},
      {"low 8 bits name the doorway", 256 + 9, 6, false},
      {"began the step in the cell before", 8, 6, true},
      {"began the step beside", 9, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorCount = 1;
    OldCellX = c.oldX;
    OldCellY = c.oldY;
    OpenDoorAhead(535, 352, 0);
    EXPECT_EQ(DoorCount, c.opens ? 2 : 1);
  }
  // Once the doorway's record is gone, Space there opens the door ahead.
  DoorCount = 0;
  Space(535, 352, 0);
  EXPECT_EQ(Records(), (std::vector<Record>{{10, 6, 0, DoorOpening}}));
}

// At an oblique angle both tracers are asked; each may find a door, and the
// one that TraceXLines finds comes first.
TEST_F(DoorsTest, TwoDoorsFromOneCall) {
  maze.Set(8, 6, 5);  // across the line x = 448
  maze.Set(8, 7, 5);  // across the line y = 384
  Space(440, 370, 163);
  EXPECT_EQ(Records(), (std::vector<Record>{{8, 6, 0, DoorOpening}, {8, 7, 0, DoorOpening}}));
}

TEST_F(DoorsTest, FullTableStartsNoFurtherDoor) {
  maze.Set(8, 6, 5);
  maze.Set(8, 7, 5);
  maze.Set(10, 6, 5);
  for (int x = 20; x < 30; ++x) {
    maze.Set(x, 20, 5);
    AddRecord(x, 20, 8, DoorOpening, Unset);
  }
  // Room for one: the door TraceXLines found takes it.
  Space(440, 370, 163);
  ASSERT_EQ(DoorCount, MaxDoors);
  EXPECT_EQ(Records().back(), (Record{8, 6, 0, DoorOpening}));

  // Full: nothing changes.
  DoorSlot before[MaxDoors + 1];
  std::memcpy(before, Doors, sizeof Doors);
  Space(440, 370, 163);
  Space(570, 352, 0);
  EXPECT_EQ(DoorCount, MaxDoors);
  EXPECT_EQ(std::memcmp(before, Doors, sizeof Doors), 0);

  // A record removed makes room again, at the end.
  Doors[3].State = DoorClosing;
  Doors[3].Slide = 0;
  UpdateDoors();
  ASSERT_EQ(DoorCount, MaxDoors - 1);
  Space(570, 352, 0);
  ASSERT_EQ(DoorCount, MaxDoors);
  EXPECT_EQ(Records().back(), (Record{10, 6, 0, DoorOpening}));
}

}  // namespace
}  // namespace qvn

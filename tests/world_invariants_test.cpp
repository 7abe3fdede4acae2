// The soak run's invariants: they hold over real play, and each catches the
// fault it is about, while allowing what the rules allow (two records of one
// door, a step into a wall cell past its corner).
#include <gtest/gtest.h>

#include <functional>

#include "control/player.h"
#include "platform/quiet.h"
#include "shell/driver.h"
#include "shell/engine_setup.h"
#include "tests/support/test_data.h"
#include "tools/checks/key_storm.h"
#include "tools/checks/world_invariants.h"
#include "world/door_table.h"

namespace qvn {
namespace {

using tool::WorldInvariants;

// A closed level with a wall north of the start and a door in a doorway west of it.
LevelMapRecord Level() {
  LevelMapRecord level = test::ClosedLevel();
  test::Cell(level, 7, 5) = test::Cell(level, 8, 5) = 2;
  // The wall is a whole column of code 3, which a later case relies on when it finds cell (4, 50)
  // "loaded as 3". The door goes in afterwards because this loop also writes (4, 6).
  for (int y = 2; y < 100; ++y) test::Cell(level, 4, y) = 3;
  test::Cell(level, 4, 6) = CellDoor;
  return level;
}

// The state after pass `n`: the frame count and the player's last step from the start cell.
void Pass(int n) {
  // Only the counter and the old cell are set here. PlayerX and PlayerY stay as they are, so a
  // case can move the player before or after this call.
  FrameCount = n;
  OldCellX = 7;
  OldCellY = 6;
}

std::vector<std::string> Check(WorldInvariants& invariants, int n) {
  // Reports as many presentations as passes, so the frame count is never the fault. The first case
  // calls AfterPass itself to make the two differ.
  Pass(n);
  return invariants.AfterPass(static_cast<uint32_t>(n));
}

void SetDoor(int d, uint8_t state, uint8_t slide, uint16_t timer, uint8_t x = 4, uint8_t y = 6) {
  // DoorCount is left to the caller, which must raise it to cover slot d; the cases number records
  // from 1.
  Doors[d] = {slide, state, timer, x, y, CellDoor};
}

TEST(WorldInvariants, EachCatchesItsFault) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(WorldInvariants&)> run;  // passes 2 onwards
    std::string line;                                               // what it reports, or empty
  };
  const Case cases[] = {
      {"a frame not presented", [](WorldInvariants& w) { Pass(2); return w.AfterPass(1); },
       "frame 2: frame count 2 after 2 passes and 1 presentations"},
      {"a step into a wall",
       [](WorldInvariants& w) {
         Pass(2);
         // Cells are 64 units wide and count from 1: 4 * 64 + 40 = 296, and 296 / 64 + 1 gives row
         // 5.
         PlayerY = 4 * 64 + 40;  // cell (7, 5), straight ahead of (7, 6)
         return w.AfterPass(2);
       },
       "frame 2: the player stepped from (7, 6) into the wall cell (7, 5) of code 2"},
      {"a step past a corner",
       [](WorldInvariants& w) {
         Pass(2);
         // 450 / 64 + 1 = 8 and 316 / 64 + 1 = 5. Cell (8, 5) is a wall too, but the step there is
         // diagonal, so nothing may be reported.
         PlayerX = 7 * 64 + 2;  // cell (8, 5), diagonally across the corner of (8, 6) and (7, 5)
         PlayerY = 4 * 64 + 60;
         return w.AfterPass(2);
       },
       ""},
      {"off the grid",
       [](WorldInvariants& w) {
         // 6400 / 64 + 1 would be column 101.
         PlayerX = 6400;
         return Check(w, 2);
       },
       "frame 2: the player at (6400, 352) is off the grid"},
      {"a record for a cell that is no door",
       [](WorldInvariants& w) {
         DoorCount = 1;
         SetDoor(1, DoorOpening, 4, 0, 10, 10);
         return Check(w, 2);
       },
       "frame 2: door record 1 at (10, 10) is not for a door cell of the level"},
      {"a slide out of range",
       [](WorldInvariants& w) {
         DoorCount = 1;
         SetDoor(1, DoorOpening, 130, 0);
         return Check(w, 2);
       },
       "frame 2: door record 1 at (4, 6): slide 130"},
      {"held open with the timer run out",
       [](WorldInvariants& w) {
         DoorCount = 1;
         // The slide of 128 draws no complaint here, unlike 130 above, so the timer is the only
         // fault.
         SetDoor(1, DoorHeldOpen, 128, 0);
         return Check(w, 2);
       },
       "frame 2: door record 1 at (4, 6): held open with timer 0"},
      {"a door that skips a step",
       [](WorldInvariants& w) {
         DoorCount = 1;
         SetDoor(1, DoorOpening, 4, 0);
         // A complaint this early would mean the setup is wrong, so a marker string is returned
         // that cannot match the expected line.
         if (!Check(w, 2).empty()) return std::vector<std::string>{"pass 2 failed"};
         // From 4 to 12 is two steps of 4 in one pass; the expected line shows the slide as 12 / 4
         // = 3.
         SetDoor(1, DoorOpening, 12, 0);
         return Check(w, 3);
       },
       "frame 3: the door table (4, 6)@3 does not follow from the last pass's by one step of each door's life"},
      {"a record gone before its end",
       [](WorldInvariants& w) {
         DoorCount = 1;
         SetDoor(1, DoorOpening, 4, 0);
         if (!Check(w, 2).empty()) return std::vector<std::string>{"pass 2 failed"};
         DoorCount = 0;
         return Check(w, 3);
       },
       "frame 3: the door table is empty does not follow from the last pass's by one step of each door's life"},
      {"two records of one door, the older ahead",
       [](WorldInvariants& w) {
         DoorCount = 1;
         SetDoor(1, DoorOpening, 4, 0);
         if (!Check(w, 2).empty()) return std::vector<std::string>{"pass 2 failed"};
         DoorCount = 2;
         // Record 1 moves one step, 4 to 8, while record 2 starts at 4 for the same cell, as
         // record 1 did a pass earlier.
         SetDoor(1, DoorOpening, 8, 0);
         SetDoor(2, DoorOpening, 4, 0);
         return Check(w, 3);
       },
       ""},
      {"a wall that moved",
       [](WorldInvariants& w) {
         // Changes the live map, not the level handed to PrepareEngine, so the two disagree.
         test::Cell(LevelMap, 4, 50) = CellEmpty;
         return Check(w, 2);
       },
       "frame 2: cell (4, 50) holds 0, loaded as 3"},
      {"a door open without its record",
       [](WorldInvariants& w) {
         test::Cell(LevelMap, 4, 6) = CellEmpty;
         return Check(w, 2);
       },
       "frame 2: door cell (4, 6) holds 0 with no record holding it open"},
  };
  static EngineMemory memory;
  QuietPlatform platform;
  InstallPlatform(&platform);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases alter the global map, doors and player, so each starts from a freshly prepared
    // engine.
    PrepareEngine(Level(), memory);
    WorldInvariants invariants;
    // A clean first pass gives the later ones a state to be compared with.
    ASSERT_EQ(Check(invariants, 1), std::vector<std::string>{});
    const std::vector<std::string> lines = c.run(invariants);
    // The whole list is compared, so a second, unexpected report fails the case as well.
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
  InstallPlatform(nullptr);
}

TEST(WorldInvariants, HoldOverAStormOfKeys) {
  // The real program under the storm, as the soak runs it, on the level above.
  test::TempDir dir;
  test::WriteDataSet(dir.path(), Level());
  auto platform = test::InstallHeadless(dir.path());
  platform->SetDemo(tool::KeyStorm(5, 3000));
  WorldInvariants invariants;
  std::vector<std::string> broken;
  RunHooks hooks;
  hooks.afterPass = [&] {
    // Broken rules are gathered instead of stopping the run, so a failure shows them all.
    for (const std::string& line : invariants.AfterPass(platform->PresentedFrames())) broken.push_back(line);
  };
  ASSERT_EQ(RunProgram(hooks), 0);
  InstallPlatform(nullptr);
  EXPECT_EQ(broken, std::vector<std::string>{});
  EXPECT_EQ(invariants.tally().passes, 3000u);
  // A player who never got anywhere would break few rules; this shows that the storm really moved
  // him.
  EXPECT_GT(invariants.tally().cellsVisited, 10);
}

TEST(KeyStorm, IsTheSameForASeedAndEndsWithEscAtItsLastFrame) {
  const KeyScript a = tool::KeyStorm(7, 5000), b = tool::KeyStorm(7, 5000), c = tool::KeyStorm(8, 5000);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ASSERT_FALSE(a.events.empty());
  EXPECT_EQ(a.events.back(), (KeyEvent{5000, 0x01}));
  int escapes = 0, spaces = 0;
  for (const KeyEvent& e : a.events) {
    // 0x01 is Esc, which ends play, so an earlier one would cut the storm short. 0x39 is Space,
    // the key that opens doors.
    escapes += e.code == 0x01;
    spaces += e.code == 0x39;
  }
  EXPECT_EQ(escapes, 1);
  EXPECT_GT(spaces, 50);
  // Equal frames are allowed, since several keys may fall in one pass.
  for (size_t i = 1; i < a.events.size(); ++i) EXPECT_LE(a.events[i - 1].frame, a.events[i].frame);
}

}  // namespace
}  // namespace qvn

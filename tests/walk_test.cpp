// The real program, played headless from a key script: walking up to a door,
// opening it, passing through it while it is held open, and backing into it
// once it has shut again.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/play_run.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

using test::TraceRow;

// The player starts in the middle of cell (7, 6) facing toward decreasing y;
// the door in cell (7, 5) is 64 units ahead, within reach. Beyond it lie the
// empty cells (7, 4) .. (7, 2) and the border.
LevelMapRecord DoorNorthOfStart() {
  LevelMapRecord level = test::ClosedLevel();
  test::Cell(level, 7, 5) = 5;
  return level;
}

// Space after frame 1, Up held over frames 40 to 149, Down from frame 190 on,
// Esc after frame 240.
const std::string Walk =
    "40 72\n"
    "150 200\n"
    "190 80\n"
    "240 1\n";
const std::string WalkWithSpace = "# open the door first\n1 57 185\n" + Walk;

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteDataSet(dir.path(), DoorNorthOfStart()); }

  static const TraceRow& At(const std::vector<TraceRow>& trace, int frame) {
    return trace.at(static_cast<size_t>(frame - 1));
  }
  static std::string FirstDoor(const TraceRow& r) { return r.doors.empty() ? "" : r.doors[0]; }

  test::TempDir dir;
};

TEST_F(WalkTest, ThroughAnOpenedDoorAndBackAgainstItShut) {
  const test::PlayResult run = test::PlayHeadless(dir.path(), WalkWithSpace);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.trace.size(), 240u) << run.output;
  for (int f = 1; f <= 240; ++f) ASSERT_EQ(At(run.trace, f).frame, f);

  // The door's record, added and first advanced in the pass of the request.
  struct DoorCheck {
    int frame;
    const char* door;  // "" once the record is gone
  } doors[] = {
      {1, "7,5,4,1,-"},     {31, "7,5,124,1,-"},  {32, "7,5,128,1,-"}, {33, "7,5,128,0,149"},
      {181, "7,5,128,0,1"}, {182, "7,5,124,2,0"}, {213, "7,5,0,2,0"},  {214, ""},
  };
  for (const DoorCheck& d : doors) {
    SCOPED_TRACE("frame " + std::to_string(d.frame));
    EXPECT_EQ(FirstDoor(At(run.trace, d.frame)), d.door);
    EXPECT_EQ(At(run.trace, d.frame).doorCount, std::string(d.door).empty() ? 0u : 1u);
  }

  // Standing until Up, then the normal model's steps straight ahead.
  for (int f = 1; f <= 39; ++f) ASSERT_EQ(At(run.trace, f).y, 352u) << f;
  const unsigned walked[] = {350, 347, 343, 337, 331};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(At(run.trace, 40 + k).y, walked[k]);

  // Through the door cell while it is held open, on to the border, where the
  // player stops on the centre line of cell (7, 2).
  bool steppedFromTheDoorway = false;
  for (const TraceRow& r : run.trace) {
    EXPECT_EQ(r.x, 416u) << r.frame;
    if (r.y >= 256 && r.y < 320) {
      EXPECT_NE(FirstDoor(r).find(",0,"), std::string::npos) << "in the doorway at " << r.frame;
    }
    if (r.oldCellY == 5) steppedFromTheDoorway = true;
  }
  EXPECT_TRUE(steppedFromTheDoorway);
  EXPECT_EQ(At(run.trace, 149).y, 96u);
  EXPECT_EQ(At(run.trace, 189).y, 96u);

  // Backing up after the door has shut: it blocks from this side too, and the
  // player stops on the centre line of cell (7, 4) with Down still held.
  EXPECT_EQ(At(run.trace, 240).y, 224u);
  EXPECT_EQ(At(run.trace, 240).oldCellY, 4u);
  EXPECT_LT(At(run.trace, 240).moveSpeed, -5.0);
}

TEST_F(WalkTest, ShutDoorStopsThePlayer) {
  const test::PlayResult run = test::PlayHeadless(dir.path(), Walk);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.trace.size(), 240u) << run.output;
  for (const TraceRow& r : run.trace) {
    ASSERT_EQ(r.doorCount, 0u) << r.frame;
    if (r.frame >= 190) break;  // backing away from the door
    ASSERT_EQ(r.y, 352u) << r.frame;  // every step is set back to the centre line
    ASSERT_EQ(r.oldCellY, 6u) << r.frame;
  }
  EXPECT_GT(At(run.trace, 240).y, 352u);
  // Pressing against the door keeps the speed.
  EXPECT_DOUBLE_EQ(At(run.trace, 149).moveSpeed, 5.7624);
}

}  // namespace
}  // namespace qvn

/*
 * Scan codes go byte by byte into KeyboardIsr, and the tests compare the input state it leaves in
 * shared variables. ApplyKeyRequests then takes the pending requests from that state, and
 * ToggleIce switches floor, mode and heading together. All of this is global, so the fixture
 * resets it before each test, and the table of key sequences resets it again for each row.
 */
#include "control/keyboard.h"

#include <gtest/gtest.h>

#include "control/player.h"
#include "shell/driver.h"
#include "world/texture_slots.h"

namespace qvn {
namespace {

// A snapshot that compares as a whole. The table's braces fill it by position: {2, 1, false,
// false, 0} is turn right, move forward, with no request pending.
struct Controls {
  uint8_t turn;
  int16_t move;
  bool quit, door;
  uint32_t ice;
  bool operator==(const Controls&) const = default;
};

Controls Now() {
  return {TurnInput.load(), MoveInput.load(), QuitRequested.load(), DoorRequested.load(),
          IceTogglesPending.load()};
}

void Feed(std::initializer_list<int> codes) {
  for (int c : codes) KeyboardIsr(static_cast<uint8_t>(c));
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // The toggle tests count from the normal floor: an odd number of toggles ends on ice, an even
    // number back here.
    FloorTexture = FloorSlotNormal;
  }
};

TEST_F(KeyboardTest, ScanCodesSetTheControlState) {
  struct Case {
    const char* what;
    std::initializer_list<int> codes;
    Controls after;
  } cases[] = {
      {"up", {0x48}, {0, 1, false, false, 0}},
      {"down", {0x50}, {0, 2, false, false, 0}},
      {"left", {0x4B}, {1, 0, false, false, 0}},
      {"right", {0x4D}, {2, 0, false, false, 0}},
      {"up released", {0x48, 0xC8}, {0, 0, false, false, 0}},
      {"down released", {0x50, 0xD0}, {0, 0, false, false, 0}},
      {"left released", {0x4B, 0xCB}, {0, 0, false, false, 0}},
      {"right released", {0x4D, 0xCD}, {0, 0, false, false, 0}},
      {"esc", {0x01}, {0, 0, true, false, 0}},
      {"space", {0x39}, {0, 0, false, true, 0}},
      {"i", {0x17}, {0, 0, false, false, 1}},
      {"cursor key with prefix", {0xE0, 0x48, 0xE0, 0x4D}, {2, 1, false, false, 0}},
      // The last press of a pair wins; either release stops, the other key still held.
      {"left then right", {0x4B, 0x4D}, {2, 0, false, false, 0}},
      {"up, down, up released", {0x48, 0x50, 0xC8}, {0, 0, false, false, 0}},
      {"... and down repeats", {0x48, 0x50, 0xC8, 0x50}, {0, 2, false, false, 0}},
      {"right, left, right released", {0x4D, 0x4B, 0xCD}, {0, 0, false, false, 0}},
      // Releases of the one-shot keys, the prefix and unknown codes change nothing.
      {"ignored", {0x81, 0xB9, 0x97, 0xE0, 0x00, 0x02, 0x1C, 0x2A, 0xFF, 0x47, 0x49},
       {0, 0, false, false, 0}},
      {"space held", {0x39, 0x39, 0x39, 0xB9}, {0, 0, false, true, 0}},
      {"i held", {0x17, 0x17, 0x17}, {0, 0, false, false, 3}},
  };
  for (const Case& c : cases) {
    // Without this a key held in one row would leak into the next, and the ice count would add up.
    ResetProgramState();
    Feed(c.codes);
    EXPECT_EQ(Now(), c.after) << c.what;
  }
}

TEST_F(KeyboardTest, ToggleIceSwitchesFloorModelAndHeading) {
  // The two numbers differ so that copying the angle into the heading shows.
  PlayerAngle = 500;
  IceHeading = 7;
  ToggleIce();
  EXPECT_EQ(FloorTexture, FloorSlotIcy);
  EXPECT_TRUE(IceMode);
  EXPECT_EQ(IceHeading, 500);
  PlayerAngle = 600;
  ToggleIce();
  EXPECT_EQ(FloorTexture, FloorSlotNormal);
  EXPECT_FALSE(IceMode);
  EXPECT_EQ(IceHeading, 500);  // leaving ice keeps the heading
  // Any slot other than the normal floor counts as icy.
  FloorTexture = 0;
  IceMode = true;
  ToggleIce();
  EXPECT_EQ(FloorTexture, FloorSlotNormal);
  EXPECT_FALSE(IceMode);
}

TEST_F(KeyboardTest, ApplyKeyRequestsTakesEveryTogglePendingAndClearsThem) {
  PlayerAngle = 321;
  Feed({0x17, 0x17, 0x39, 0x39});
  // Arbitrary nonzero speeds, to show that applying requests leaves both as they were.
  TurnSpeed = 3.5;
  MoveSpeed = 2.25;
  ApplyKeyRequests();
  // Two toggles: back on the normal floor, but the first set the heading.
  EXPECT_EQ(FloorTexture, FloorSlotNormal);
  EXPECT_FALSE(IceMode);
  EXPECT_EQ(IceHeading, 321);
  EXPECT_EQ(IceTogglesPending.load(), 0u);
  EXPECT_FALSE(DoorRequested.load());
  EXPECT_EQ(TurnSpeed, 3.5);
  EXPECT_EQ(MoveSpeed, 2.25);
  // Three toggles from the normal floor go icy, normal, icy.
  Feed({0x17, 0x17, 0x17});
  ApplyKeyRequests();
  EXPECT_TRUE(IceMode);
  ApplyKeyRequests();  // nothing pending: nothing changes
  EXPECT_TRUE(IceMode);
}

}  // namespace
}  // namespace qvn

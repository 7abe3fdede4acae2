// Gamepads as the game's keys: the bytes of the bound keys through the
// scan-code table, one press and one release however many controls hold a
// key, and the dead zone of sticks and triggers.
#include "platform/gamepad_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvn {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t E0 = 0xE0;

TEST(GamepadKeys, TheDefaultsGiveTheArrowsSpaceIAndEscAsTheirKeysSendThem) {
  const InputBindings b = InputBindings::Defaults();
  struct Case {
    PadControl button;
    Bytes press, release;
  };
  const Case cases[] = {
      {PadControl::DpadUp, {E0, 0x48}, {E0, 0xC8}},    {PadControl::DpadDown, {E0, 0x50}, {E0, 0xD0}},
      {PadControl::DpadLeft, {E0, 0x4B}, {E0, 0xCB}},  {PadControl::DpadRight, {E0, 0x4D}, {E0, 0xCD}},
      {PadControl::A, {0x39}, {0xB9}},                 {PadControl::Y, {0x17}, {0x97}},
      {PadControl::Start, {0x01}, {0x81}},             {PadControl::Back, {0x01}, {0x81}},
      {PadControl::B, {}, {}},                         {PadControl::LeftShoulder, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PadControlName(c.button)));
    GamepadKeys pads;
    EXPECT_EQ(pads.Button(0, c.button, true, b), c.press);
    EXPECT_EQ(pads.Button(0, c.button, true, b), Bytes{}) << "a held button does not repeat";
    EXPECT_EQ(pads.Button(0, c.button, false, b), c.release);
    EXPECT_EQ(pads.Button(0, c.button, false, b), Bytes{});
  }
}

TEST(GamepadKeys, AKeyComesUpOnlyWhenTheLastControlHoldingItLetsGo) {
  const InputBindings b = InputBindings::Defaults();
  GamepadKeys pads;
  EXPECT_EQ(pads.Button(0, PadControl::DpadUp, true, b), (Bytes{E0, 0x48}));
  EXPECT_EQ(pads.Axis(0, PadAxis::LeftY, -30000, b), Bytes{}) << "the stick joins the d-pad";
  EXPECT_EQ(pads.Button(0, PadControl::DpadUp, false, b), Bytes{}) << "the stick still walks";
  // A second gamepad's Start while the first holds Back: one Esc.
  EXPECT_EQ(pads.Button(0, PadControl::Back, true, b), (Bytes{0x01}));
  EXPECT_EQ(pads.Button(7, PadControl::Start, true, b), Bytes{});
  EXPECT_EQ(pads.Button(0, PadControl::Back, false, b), Bytes{});
  // Unplugged, a pad lets go of all it held.
  EXPECT_EQ(pads.Removed(7, b), (Bytes{0x81}));
  EXPECT_EQ(pads.Axis(0, PadAxis::LeftY, 0, b), (Bytes{E0, 0xC8}));
  EXPECT_EQ(pads.Removed(3, b), Bytes{}) << "a pad never seen holds nothing";
}

TEST(GamepadKeys, SticksEngagePastHalfWayAndLetGoWithinAQuarter) {
  const InputBindings b = InputBindings::Defaults();
  GamepadKeys pads;
  const PadAxis x = PadAxis::LeftX;
  const std::pair<int, Bytes> steps[] = {
      {8000, {}},                                  // the dead zone
      {16383, {}},                                 // not yet half-way
      {16384, {E0, 0x4D}},                         // right
      {9000, {}},                                  // held until within a quarter
      {8191, {E0, 0xCD}},                          // let go
      {-16384, {E0, 0x4B}},                        // left
      {32767, {E0, 0xCB, E0, 0x4D}},               // across in one step: left comes up first
      {-32768, {E0, 0xCD, E0, 0x4B}},
      {0, {E0, 0xCB}},
  };
  for (const auto& [value, bytes] : steps) {
    SCOPED_TRACE(value);
    EXPECT_EQ(pads.Axis(0, x, value, b), bytes);
  }
  // The right stick and the triggers give nothing until bound.
  EXPECT_EQ(pads.Axis(0, PadAxis::RightY, -32768, b), Bytes{});
  EXPECT_EQ(pads.Axis(0, PadAxis::LeftTrigger, 32767, b), Bytes{});
  InputBindings bound = b;
  bound.pad[static_cast<int>(PadControl::RightTrigger)] = GameKey::Space;
  EXPECT_EQ(pads.Axis(0, PadAxis::RightTrigger, 20000, bound), (Bytes{0x39}));
  EXPECT_EQ(pads.Axis(0, PadAxis::RightTrigger, 10000, bound), Bytes{});
  EXPECT_EQ(pads.Axis(0, PadAxis::RightTrigger, 0, bound), (Bytes{0xB9}));
}

TEST(GamepadKeys, ReleasingAllLetsGoOfEveryHeldKeyOnce) {
  const InputBindings b = InputBindings::Defaults();
  GamepadKeys pads;
  pads.Button(0, PadControl::A, true, b);
  pads.Axis(1, PadAxis::LeftX, -20000, b);
  pads.Button(1, PadControl::DpadLeft, true, b);
  Bytes released = pads.ReleaseAll(b);
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (Bytes{0xB9, 0xCB, E0})) << "Space and Left, each once";
  EXPECT_EQ(pads.ReleaseAll(b), Bytes{});
  // What a pad still holds after the release presses again when it moves.
  EXPECT_EQ(pads.Axis(1, PadAxis::LeftX, -30000, b), (Bytes{E0, 0x4B}));
}

TEST(InputBindings, NamesGoBothWaysAndReservedKeysSayWhatTheyDo) {
  for (int k = 0; k < GameKeyCount; ++k) {
    const GameKey key = static_cast<GameKey>(k);
    EXPECT_EQ(GameKeyNamed(GameKeyName(key)), key);
  }
  for (int c = 0; c < PadControlCount; ++c) {
    const PadControl control = static_cast<PadControl>(c);
    EXPECT_EQ(PadControlNamed(PadControlName(control)), control);
    EXPECT_EQ(PadButtonNamed(PadControlName(control)).has_value(), c < PadButtonCount);
  }
  EXPECT_EQ(PadAxisNamed("lefty"), PadAxis::LeftY);
  EXPECT_EQ(PadAxisNamed("lefty-"), std::nullopt);
  EXPECT_EQ(GameKeyNamed("Up"), std::nullopt) << "names are lower case";
  for (KeyUsage reserved : {UsageOfKeyCode("Tab"), UsageOfKeyCode("F3"), UsageOfKeyCode("F12"),
                            UsageOfKeyCode("PrintScreen")})
    EXPECT_FALSE(ReservedKeyUse(reserved).empty());
  EXPECT_TRUE(ReservedKeyUse(UsageOfKeyCode("KeyW")).empty());
  // A key bound elsewhere acts as that key; every other key is itself.
  InputBindings b;
  b.keyActsAs[UsageOfKeyCode("KeyW")] = GameKeyUsage(GameKey::Up);
  EXPECT_EQ(b.KeyActsAs(UsageOfKeyCode("KeyW")), UsageOfKeyCode("ArrowUp"));
  EXPECT_EQ(b.KeyActsAs(UsageOfKeyCode("KeyS")), UsageOfKeyCode("KeyS"));
  EXPECT_EQ(b.KeyActsAs(0x1234), 0x1234);
}

}  // namespace
}  // namespace qvn

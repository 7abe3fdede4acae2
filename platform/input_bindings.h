// What the player's keys and gamepad controls stand for. The engine knows
// only the keys of its keyboard, so a binding names one of them (a game key)
// and everything reaches the engine as that key's bytes through the one
// scan-code table: a recording made with remapped keys or a gamepad holds the
// same bytes as one made with the keys themselves, and replays headless.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/scan_codes.h"

namespace qvn {

// The keys play listens to.
enum class GameKey : uint8_t { Up, Down, Left, Right, Space, I, Esc };
inline constexpr int GameKeyCount = 7;

// "up", "down", "left", "right", "space", "i", "esc": as settings name them.
std::string_view GameKeyName(GameKey key);
std::optional<GameKey> GameKeyNamed(std::string_view name);
// The keyboard key that is the game key: the cursor block's arrows, Space, I, Esc.
KeyUsage GameKeyUsage(GameKey key);

// A gamepad's buttons in the order of SDL's game controller buttons, then
// each stick axis in either direction and the two triggers.
enum class PadControl : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  LeftXMinus, LeftXPlus, LeftYMinus, LeftYPlus, RightXMinus, RightXPlus, RightYMinus, RightYPlus,
  LeftTrigger, RightTrigger,
};
inline constexpr int PadControlCount = 25;
inline constexpr int PadButtonCount = 15;  // A .. DpadRight

// The axes, in SDL's order: a stick axis runs from -32768 to 32767 (up and
// left negative), a trigger from 0 to 32767.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int PadAxisCount = 6;

// SDL's names: "a", "dpup", "start"; an axis direction as "leftx-", "lefty+";
// a trigger as "lefttrigger".
std::string_view PadControlName(PadControl control);
std::optional<PadControl> PadControlNamed(std::string_view name);
// SDL's name of an axis ("leftx", "lefttrigger"), as the page reports it.
std::optional<PadAxis> PadAxisNamed(std::string_view name);
std::optional<PadControl> PadButtonNamed(std::string_view name);

// Keys the window and the page keep for themselves, which never reach the
// engine and cannot be bound: the overlay's Tab and F3, and F12 and Print
// Screen, which save the frame.
inline constexpr KeyUsage UsageTab = 0x2B, UsageF3 = 0x3C, UsageF12 = 0x45, UsagePrintScreen = 0x46;
// What such a key does; empty for every other key.
std::string_view ReservedKeyUse(KeyUsage key);

struct InputBindings {
  // For each keyboard key (by USB usage), the key it acts as; 0: itself.
  std::array<KeyUsage, 256> keyActsAs{};
  // For each gamepad control, the game key it gives; none for a control that gives nothing.
  std::array<std::optional<GameKey>, PadControlCount> pad{};

  // The d-pad and the left stick give the arrows, A (Cross) Space, Y
  // (Triangle) I, and Start or Back Esc; no key is remapped.
  static InputBindings Defaults();
  KeyUsage KeyActsAs(KeyUsage physical) const {
    return physical < keyActsAs.size() && keyActsAs[physical] ? keyActsAs[physical] : physical;
  }
};

}  // namespace qvn

/*
 * Holds the tables that tie game keys and gamepad controls to their names and key codes, and the
 * bindings play starts with. An enum's value is the index into its table, so enum and table must
 * change together. Lookups by name compare exactly, case included, and give nothing for an unknown
 * name.
 */
#include "platform/input_bindings.h"

namespace qvn {

namespace {

struct GameKeyEntry {
  std::string_view name;
  KeyUsage usage;
};
// The codes are USB HID keyboard usages, not scan codes; GamepadKeys passes them to PressBytes and
// ReleaseBytes to get the bytes.
constexpr GameKeyEntry GameKeys[GameKeyCount] = {
    {"up", 0x52}, {"down", 0x51}, {"left", 0x50}, {"right", 0x4F},
    {"space", 0x2C}, {"i", 0x0C}, {"esc", 0x29},
};

constexpr std::string_view PadControlNames[PadControlCount] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
    "leftx-", "leftx+", "lefty-", "lefty+", "rightx-", "rightx+", "righty-", "righty+",
    "lefttrigger", "righttrigger",
};
constexpr std::string_view PadAxisNames[PadAxisCount] = {"leftx", "lefty", "rightx", "righty",
                                                         "lefttrigger", "righttrigger"};

}  // namespace

std::string_view GameKeyName(GameKey key) { return GameKeys[static_cast<int>(key)].name; }

std::optional<GameKey> GameKeyNamed(std::string_view name) {
  for (int i = 0; i < GameKeyCount; ++i)
    if (GameKeys[i].name == name) return static_cast<GameKey>(i);
  return std::nullopt;
}

KeyUsage GameKeyUsage(GameKey key) { return GameKeys[static_cast<int>(key)].usage; }

std::string_view PadControlName(PadControl control) { return PadControlNames[static_cast<int>(control)]; }

std::optional<PadControl> PadControlNamed(std::string_view name) {
  for (int i = 0; i < PadControlCount; ++i)
    if (PadControlNames[i] == name) return static_cast<PadControl>(i);
  return std::nullopt;
}

// Buttons come first in PadControl, so the index alone decides: "dpright" is 14 and passes,
// "leftx-" is 15 and gives nothing.
std::optional<PadControl> PadButtonNamed(std::string_view name) {
  const std::optional<PadControl> control = PadControlNamed(name);
  if (control && static_cast<int>(*control) < PadButtonCount) return control;
  return std::nullopt;
}

// A trigger's name is found here and by PadControlNamed too, while a stick axis needs its sign
// there: "leftx" is an axis, "leftx+" a control.
std::optional<PadAxis> PadAxisNamed(std::string_view name) {
  for (int i = 0; i < PadAxisCount; ++i)
    if (PadAxisNames[i] == name) return static_cast<PadAxis>(i);
  return std::nullopt;
}

std::string_view ReservedKeyUse(KeyUsage key) {
  switch (key) {
    case UsageTab: return "the overlay's map";
    case UsageF3: return "the overlay's line";
    case UsageF12:
    case UsagePrintScreen: return "the screenshot";
    default: return {};
  }
}

// Controls not listed, such as B and X, stay without a key, and keyActsAs stays all 0, so each key
// acts as itself. Up takes the minus side of the stick because up is negative.
InputBindings InputBindings::Defaults() {
  InputBindings b;
  auto give = [&b](GameKey key, std::initializer_list<PadControl> controls) {
    for (PadControl c : controls) b.pad[static_cast<int>(c)] = key;
  };
  give(GameKey::Up, {PadControl::DpadUp, PadControl::LeftYMinus});
  give(GameKey::Down, {PadControl::DpadDown, PadControl::LeftYPlus});
  give(GameKey::Left, {PadControl::DpadLeft, PadControl::LeftXMinus});
  give(GameKey::Right, {PadControl::DpadRight, PadControl::LeftXPlus});
  give(GameKey::Space, {PadControl::A});
  give(GameKey::I, {PadControl::Y});
  give(GameKey::Esc, {PadControl::Start, PadControl::Back});
  return b;
}

}  // namespace qvn

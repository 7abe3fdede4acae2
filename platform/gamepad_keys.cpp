/*
 * Turns changes of gamepad controls into press and release bytes for the game keys bound to them.
 * Buttons, axes and unplugging all end in Set, which keeps one engaged bit per pad and control and
 * one count per game key shared by all pads. The bytes come back in the order they must reach the
 * engine.
 */
#include "platform/gamepad_keys.h"

namespace qvn {

namespace {

void Append(std::vector<uint8_t>& out, const ScanBytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace

// A repeated state is dropped, so each engagement counts once. Only the bit is remembered, not the
// key, so the bindings at release must give the control the same key as at its press.
void GamepadKeys::Set(int pad, PadControl control, bool engaged, const InputBindings& bindings,
                      std::vector<uint8_t>& out) {
  std::bitset<PadControlCount>& state = engaged_[pad];
  const int c = static_cast<int>(control);
  if (state[c] == engaged) return;
  state[c] = engaged;
  const std::optional<GameKey> key = bindings.pad[c];
  if (!key) return;
  int& holding = holding_[static_cast<int>(*key)];
  // With two controls on one key the count goes 0, 1, 2, 1, 0: bytes are sent only on leaving 0
  // and on coming back to it.
  if (engaged && holding++ == 0) Append(out, PressBytes(GameKeyUsage(*key)));
  if (!engaged && --holding == 0) Append(out, ReleaseBytes(GameKeyUsage(*key)));
}

std::vector<uint8_t> GamepadKeys::Button(int pad, PadControl button, bool down, const InputBindings& bindings) {
  std::vector<uint8_t> out;
  Set(pad, button, down, bindings, out);
  return out;
}

std::vector<uint8_t> GamepadKeys::Axis(int pad, PadAxis axis, int value, const InputBindings& bindings) {
  std::vector<uint8_t> out;
  const std::bitset<PadControlCount>& state = engaged_[pad];
  // Whether a direction is engaged after `v`, its push along that direction.
  auto engaged = [&](PadControl c, int v) {
    // A push of 16384 engages; at 10000 it still holds, and at 8191 it lets go.
    return state[static_cast<int>(c)] ? v >= PadReleaseWithin : v >= PadEngageAt;
  };
  auto stick = [&](PadControl minus, PadControl plus) {
    // Let go of one side before pressing the other, as a key is released before the next is pressed.
    const bool toMinus = engaged(minus, -value), toPlus = engaged(plus, value);
    if (!toMinus) Set(pad, minus, false, bindings, out);
    if (!toPlus) Set(pad, plus, false, bindings, out);
    if (toMinus) Set(pad, minus, true, bindings, out);
    if (toPlus) Set(pad, plus, true, bindings, out);
  };
  switch (axis) {
    case PadAxis::LeftX: stick(PadControl::LeftXMinus, PadControl::LeftXPlus); break;
    case PadAxis::LeftY: stick(PadControl::LeftYMinus, PadControl::LeftYPlus); break;
    case PadAxis::RightX: stick(PadControl::RightXMinus, PadControl::RightXPlus); break;
    case PadAxis::RightY: stick(PadControl::RightYMinus, PadControl::RightYPlus); break;
    case PadAxis::LeftTrigger:
      Set(pad, PadControl::LeftTrigger, engaged(PadControl::LeftTrigger, value), bindings, out);
      break;
    case PadAxis::RightTrigger:
      Set(pad, PadControl::RightTrigger, engaged(PadControl::RightTrigger, value), bindings, out);
      break;
  }
  return out;
}

std::vector<uint8_t> GamepadKeys::Removed(int pad, const InputBindings& bindings) {
  std::vector<uint8_t> out;
  auto it = engaged_.find(pad);
  if (it == engaged_.end()) return out;
  for (int c = 0; c < PadControlCount; ++c) Set(pad, static_cast<PadControl>(c), false, bindings, out);
  // Erased only after the loop, because Set looks the pad up and would create its entry again.
  engaged_.erase(pad);
  return out;
}

std::vector<uint8_t> GamepadKeys::ReleaseAll(const InputBindings& bindings) {
  std::vector<uint8_t> out;
  // The pad numbers are copied first, since Removed erases from the map that would otherwise be
  // iterated.
  std::vector<int> pads;
  for (const auto& [pad, state] : engaged_) pads.push_back(pad);
  for (int pad : pads) {
    std::vector<uint8_t> released = Removed(pad, bindings);
    out.insert(out.end(), released.begin(), released.end());
  }
  return out;
}

}  // namespace qvn

// Gamepads as the game's keys, for every backend alike. A control bound to a
// game key presses it when it engages; the key comes up when the last control
// holding it lets go, on whichever pad, so that the d-pad and the stick can
// both walk without one's release stopping the other. A stick or trigger
// engages once pushed past half-way and lets go within a quarter of its rest:
// the dead zone keeps a worn stick from walking, the gap between the two from
// chattering at the edge. Gamepads do not repeat a held control.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/input_bindings.h"

namespace qvn {

inline constexpr int PadEngageAt = 16384;
inline constexpr int PadReleaseWithin = 8192;

class GamepadKeys {
 public:
  // Each returns the scan-code bytes to hand to the engine, in order. `pad`
  // tells the gamepads apart.
  std::vector<uint8_t> Button(int pad, PadControl button, bool down, const InputBindings& bindings);
  std::vector<uint8_t> Axis(int pad, PadAxis axis, int value, const InputBindings& bindings);
  // A gamepad unplugged lets go of everything it held.
  std::vector<uint8_t> Removed(int pad, const InputBindings& bindings);
  // Every gamepad lets go, as when the window loses the focus.
  std::vector<uint8_t> ReleaseAll(const InputBindings& bindings);

 private:
  void Set(int pad, PadControl control, bool engaged, const InputBindings& bindings,
           std::vector<uint8_t>& out);

  std::map<int, std::bitset<PadControlCount>> engaged_;
  std::array<int, GameKeyCount> holding_{};  // engaged controls per game key
};

}  // namespace qvn

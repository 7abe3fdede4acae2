#include "tools/checks/key_storm.h"

#include <algorithm>
#include <random>

namespace qvn::tool {

namespace {

constexpr uint8_t Extended = 0xE0, Release = 0x80;
constexpr uint8_t Up = 0x48, Down = 0x50, Left = 0x4B, Right = 0x4D, Space = 0x39, IceKey = 0x17;

}  // namespace

KeyScript KeyStorm(uint64_t seed, uint32_t frames) {
  // The engine's raw output only: the standard fixes it, not the distributions.
  std::mt19937_64 random(seed);
  auto oneIn = [&random](uint64_t n) { return random() % n == 0; };
  KeyScript script;
  auto send = [&script](uint32_t frame, uint8_t code) { script.events.push_back({frame, code}); };
  // Up three times as often as the others: a walker that mostly walks.
  const uint8_t arrows[] = {Up, Up, Up, Down, Left, Right};
  bool held[256] = {};
  for (uint32_t frame = 1; frame < frames; ++frame) {
    if (oneIn(12)) {
      const uint8_t key = arrows[random() % 6];
      // Cursor keys arrive with their E0h prefix or, from the keypad, without.
      if (oneIn(2)) send(frame, Extended);
      send(frame, held[key] ? static_cast<uint8_t>(key | Release) : key);
      held[key] = !held[key];
    }
    if (oneIn(40)) {
      send(frame, Space);
      send(frame + (oneIn(2) ? 0 : 1), Space | Release);
    }
    if (oneIn(700)) {
      send(frame, IceKey);
      send(frame, IceKey | Release);
    }
    if (oneIn(200)) {
      const uint8_t stray = static_cast<uint8_t>(random());
      if (stray != 0x01) send(frame, stray);  // anything but an Esc press
    }
  }
  send(frames, 0x01);
  // Releases put one frame late can land after the next frame's events.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
  return script;
}

}  // namespace qvn::tool

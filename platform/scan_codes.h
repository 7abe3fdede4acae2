// Key positions as the bytes a PC keyboard sends for them in scan code set 1:
// the make code on press, make + 80h on release, E0h before each byte of the
// keys that were added beside the original layout (the separate cursor and
// navigation block, keypad Enter and slash, right Ctrl and Alt, the system
// keys). Print Screen and Pause send their longer sequences.
//
// One table for every backend: a position is named by its USB HID keyboard
// usage, which is what SDL's scancodes are, and by the name a browser gives
// it in KeyboardEvent.code. The engine's handler thus receives exactly what
// the hardware would have given it, whichever backend read the key.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qvn {

// A USB HID keyboard usage (page 7); SDL_Scancode values are these.
using KeyUsage = uint16_t;

struct ScanBytes {
  std::array<uint8_t, 6> bytes{};
  int count = 0;
  const uint8_t* begin() const { return bytes.data(); }
  const uint8_t* end() const { return bytes.data() + count; }
};

// Empty for keys a PC keyboard does not have.
ScanBytes PressBytes(KeyUsage key);
// Empty also for Pause, which sends nothing on release.
ScanBytes ReleaseBytes(KeyUsage key);

// The position a browser's KeyboardEvent.code names; 0 for a name of no PC key.
KeyUsage UsageOfKeyCode(std::string_view code);

}  // namespace qvn

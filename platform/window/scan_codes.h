// SDL key positions as the bytes a PC keyboard sends for them in scan code
// set 1: the make code on press, make + 80h on release, E0h before each byte
// of the keys that were added beside the original layout (the separate cursor
// and navigation block, keypad Enter and slash, right Ctrl and Alt, the
// system keys). Print Screen and Pause send their longer sequences. The
// translation is done here, in one table, so that the engine's handler
// receives exactly what the hardware would have given it.
#pragma once

#include <SDL_scancode.h>

#include <array>
#include <cstdint>

namespace qvn {

struct ScanBytes {
  std::array<uint8_t, 6> bytes{};
  int count = 0;
  const uint8_t* begin() const { return bytes.data(); }
  const uint8_t* end() const { return bytes.data() + count; }
};

// Empty for keys a PC keyboard does not have.
ScanBytes PressBytes(SDL_Scancode key);
// Empty also for Pause, which sends nothing on release.
ScanBytes ReleaseBytes(SDL_Scancode key);

}  // namespace qvn

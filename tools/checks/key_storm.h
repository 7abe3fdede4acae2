// A seeded random key script for long runs: arrow keys held and let go,
// Space and I tapped, now and then a stray byte of some other key, and Esc
// only at the end, so that the run lasts exactly the frames asked for.
#pragma once

#include <cstdint>

#include "platform/key_script.h"

namespace qvn::tool {

// The same seed gives the same script on every machine. `frames` >= 1.
KeyScript KeyStorm(uint64_t seed, uint32_t frames);

}  // namespace qvn::tool

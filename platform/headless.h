// The headless backend: no window, no terminal input. Video memory and the
// colour registers are kept but shown nowhere, key waits return at once and
// key events come only from a key script. Tests, demos and benchmarks run here.
#pragma once

#include "platform/platform.h"

namespace qvn {

class HeadlessPlatform final : public Platform {};

}  // namespace qvn

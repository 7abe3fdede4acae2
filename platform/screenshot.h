// The screen as a picture file: video memory through the colour registers as
// they stand, 320 x 200, the PNG that every backend and the tools write for a
// frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qvn {

std::vector<uint8_t> ScreenPng(const uint8_t* videoMemory, const std::array<DacColor, 256>& dac);

// The file name of a screenshot of frame `frame`: "qvntut8-000042.png", or
// for the `attempt`-th try (2, 3, ...) when that name is taken,
// "qvntut8-000042-2.png".
std::string ScreenshotName(uint32_t frame, int attempt = 1);

}  // namespace qvn

// The page as a picture: what the screen shows, through the colour registers.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "tools/pictures/png_image.h"

namespace qvn::tool {

// The 320 x 200 page `page` in the colours `platform`'s registers hold now.
RgbImage PageThroughColourRegisters(const uint8_t* page, const Platform& platform);

}  // namespace qvn::tool

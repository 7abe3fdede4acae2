// Colour images onto a palette.
#pragma once

#include <cstdint>

#include "tools/formats/picture_file.h"
#include "tools/pictures/png_image.h"

namespace qvn::tool {

// Each pixel becomes the palette entry nearest to it in RGB (the 6-bit levels
// widened as the display shows them); of equally near entries the lowest.
IndexedPicture RgbToIndexed(const RgbImage& image, const uint8_t dac[768]);

}  // namespace qvn::tool

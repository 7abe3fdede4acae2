// Pictures pinned as PNG files, and texts, under tests/golden, compared pixel for pixel.
// On a difference the actual picture and a diff picture go to the build tree;
// with QVN_ACCEPT_GOLDEN set (scripts/accept-golden) the actual picture
// becomes the golden one.
#pragma once

#include <string>

#include "tools/pictures/png_image.h"

namespace qvn::test {

// Adds a test failure naming both pictures when `actual` differs from
// tests/golden/NAME.png or that file is missing.
void ExpectMatchesGolden(const std::string& name, const tool::RgbImage& actual);

// The same for a text pinned as tests/golden/FILE (a name with its
// extension); the actual text goes to the build tree on a difference.
void ExpectMatchesGoldenText(const std::string& file, const std::string& actual);

}  // namespace qvn::test

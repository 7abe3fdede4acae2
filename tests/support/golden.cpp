/*
 * Compares a picture or text with its pinned file and reports a difference as a test failure. With
 * QVN_ACCEPT_GOLDEN set, both functions write the pinned file and return before comparing
 * anything. Otherwise equal content returns early, and only a difference writes files to the build
 * tree. ADD_FAILURE lets the test go on, and a failed ASSERT_TRUE leaves just the function here,
 * so the caller continues in either case.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qvn::test {

namespace {

namespace fs = std::filesystem;

// Different pixels in red over a dimmed copy of the golden picture.
tool::RgbImage DiffImage(const tool::RgbImage& golden, const tool::RgbImage& actual) {
  // Starting from a copy gives the result the golden picture's size; both pictures must have the
  // same dimensions, as one index serves both.
  tool::RgbImage diff = golden;
  for (size_t i = 0; i + 2 < diff.rgb.size(); i += 3) {
    const bool same = golden.rgb[i] == actual.rgb[i] && golden.rgb[i + 1] == actual.rgb[i + 1] &&
                      golden.rgb[i + 2] == actual.rgb[i + 2];
    if (same) {
      // Dividing the sum by 12 gives a quarter of the mean brightness: white, 765 / 12, becomes
      // 63, so the red pixels stand out.
      const uint8_t grey = uint8_t((golden.rgb[i] + golden.rgb[i + 1] + golden.rgb[i + 2]) / 12);
      diff.rgb[i] = diff.rgb[i + 1] = diff.rgb[i + 2] = grey;
    } else {
      diff.rgb[i] = 255;
      diff.rgb[i + 1] = diff.rgb[i + 2] = 0;
    }
  }
  return diff;
}

}  // namespace

void ExpectMatchesGolden(const std::string& name, const tool::RgbImage& actual) {
  const fs::path golden = fs::path(QVN_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  if (std::getenv("QVN_ACCEPT_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    tool::WritePng(golden, actual);
    std::printf("accepted %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; scripts/accept-golden creates it";
  const tool::RgbImage expected = tool::ReadPng(golden);
  const fs::path out = fs::path(QVN_BINARY_DIR) / "golden";
  const fs::path actualFile = out / (name + ".actual.png");
  // Sizes are settled before any pixel is compared, because the count and DiffImage index both
  // pictures alike. No diff picture is made here.
  if (actual.width != expected.width || actual.height != expected.height) {
    fs::create_directories(out);
    tool::WritePng(actualFile, actual);
    ADD_FAILURE() << name << ": " << actual.width << " x " << actual.height << " instead of "
                  << expected.width << " x " << expected.height << " as " << golden
                  << "\n  actual: " << actualFile << "\n  if the change is intended: scripts/accept-golden";
    return;
  }
  if (actual.rgb == expected.rgb) return;

  // Counts pixels, not bytes: a pixel wrong in all three channels adds one.
  size_t differing = 0;
  for (size_t i = 0; i < actual.rgb.size(); i += 3)
    if (!std::equal(&actual.rgb[i], &actual.rgb[i] + 3, &expected.rgb[i])) ++differing;
  fs::create_directories(out);
  const fs::path diffFile = out / (name + ".diff.png");
  tool::WritePng(actualFile, actual);
  tool::WritePng(diffFile, DiffImage(expected, actual));
  ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden
                << "\n  actual: " << actualFile << "\n  diff:   " << diffFile
                << "\n  if the change is intended: scripts/accept-golden";
}

// Both streams are binary, so the comparison is byte for byte, line endings included.
void ExpectMatchesGoldenText(const std::string& file, const std::string& actual) {
  const fs::path golden = fs::path(QVN_SOURCE_DIR) / "tests" / "golden" / file;
  if (std::getenv("QVN_ACCEPT_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << actual;
    std::printf("accepted %s\n", golden.c_str());
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden << " is missing; scripts/accept-golden creates it";
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (actual == expected) return;
  // Stops at the first differing byte or at the end of the shorter text: "abc" against "abcd"
  // gives 3.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const fs::path out = fs::path(QVN_BINARY_DIR) / "golden";
  fs::create_directories(out);
  const fs::path actualFile = out / file;
  std::ofstream(actualFile, std::ios::binary) << actual;
  // Shows up to 80 bytes, beginning 40 before the difference: for byte 100 the excerpt covers 60
  // to 139, and below 40 it begins at 0.
  ADD_FAILURE() << file << " differs from " << golden << " from byte " << at << ": ..."
                << actual.substr(at < 40 ? 0 : at - 40, 80) << "...\n  actual: " << actualFile
                << "\n  if the change is intended: scripts/accept-golden";
}

}  // namespace qvn::test

/*
 * Checks the PNG reader and writer and the palette conversion, using files in temporary
 * directories. Images are written and read back, or made directly with libpng where the writer
 * cannot produce the format. Pixels are three bytes each, row after row, and failures must arrive
 * as std::runtime_error.
 */
#include "tools/pictures/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/test_data.h"

namespace qvn::tool {
namespace {

TEST(PngImage, WritesAndReadsBackEveryPixel) {
  test::TempDir dir;
  RgbImage image{5, 3, {}};
  // The 45 values wrap past 255 (16 * 17 = 272 is stored as 16) but all differ, so a swapped
  // channel or row shows.
  for (int i = 0; i < 5 * 3 * 3; ++i) image.rgb.push_back(static_cast<uint8_t>(i * 17));
  WritePng(dir / "a.png", image);
  RgbImage back = ReadPng(dir / "a.png");
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST(PngImage, GreyFilesComeInAsRgb) {
  test::TempDir dir;
  const uint8_t grey[4] = {0, 85, 170, 255};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = 2;
  png.height = 2;
  png.format = PNG_FORMAT_GRAY;
  ASSERT_TRUE(png_image_write_to_file(&png, (dir / "g.png").c_str(), 0, grey, 0, nullptr));
  RgbImage back = ReadPng(dir / "g.png");
  ASSERT_EQ(back.rgb.size(), 12u);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back.rgb[i * 3 + k], grey[i]) << i;
}

TEST(PngImage, BadFilesAreErrorsNamingTheFile) {
  test::TempDir dir;
  test::WriteBytes(dir / "not.png", {'h', 'e', 'l', 'l', 'o'});
  for (const char* name : {"not.png", "missing.png"}) {
    try {
      ReadPng(dir / name);
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
  // Two by two pixels need 12 bytes and only 3 are given.
  EXPECT_THROW(WritePng(dir / "x.png", RgbImage{2, 2, {1, 2, 3}}), std::runtime_error);
}

TEST(PngImage, SidesAboveTheLimitAreRefusedBeforeAnyPixelStorage) {
  test::TempDir dir;
  // The writer accepts 4097, one above the reader's limit, so it can make the file to be refused.
  WritePng(dir / "wide.png", RgbImage{4097, 1, std::vector<uint8_t>(4097 * 3, 9)});
  EXPECT_THROW(ReadPng(dir / "wide.png"), std::runtime_error);
  WritePng(dir / "edge.png", RgbImage{4096, 1, std::vector<uint8_t>(4096 * 3, 9)});
  EXPECT_EQ(ReadPng(dir / "edge.png").width, 4096);
}

TEST(PngImage, PaletteLevelsWidenToFullRange) {
  uint8_t dac[768] = {};
  dac[3 * 7 + 0] = 63;
  dac[3 * 7 + 1] = 32;
  dac[3 * 7 + 2] = 1;
  const uint8_t indices[2] = {7, 0};
  // Levels 0 to 63 stretch to 0 to 255: 63 becomes 255, where four times 63 would stop at 252.
  RgbImage image = IndexedToRgb(indices, 2, 1, dac);
  EXPECT_EQ(image.rgb, (std::vector<uint8_t>{255, 130, 4, 0, 0, 0}));
}

}  // namespace
}  // namespace qvn::tool

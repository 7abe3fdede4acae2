// qvntool picture: PNG to picture file through the nearest palette colour, and back.
#include <gtest/gtest.h>

#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/art/art.h"
#include "tools/formats/picture_file.h"
#include "tools/pictures/png_image.h"
#include "tools/pictures/rgb_to_indexed.h"

namespace qvn::tool {
namespace {

// Builds an image from palette entry numbers given row by row. The height is the entry count
// divided by the width, so 15 entries at width 5 make 3 rows, and the count must be a multiple of
// the width. Entry e starts at byte 3 * e of the palette, and each of its levels is widened to the
// 8-bit channel a PNG holds.
RgbImage ColourOf(const std::vector<uint8_t>& dac, const std::vector<int>& entries, int width) {
  RgbImage image{width, static_cast<int>(entries.size()) / width, {}};
  for (int e : entries)
    for (int c = 0; c < 3; ++c) image.rgb.push_back(WidenDacLevel(dac[static_cast<size_t>(e) * 3 + c]));
  return image;
}

TEST(PictureTool, ImportThenExportGivesAnImageOfPaletteColoursBack) {
  test::TempDir dir;
  std::vector<uint8_t> dac = art::MakePalette();
  test::WriteBytes(dir / "p.pal", dac);
  // 5 x 3 pixels, each a different entry, black among them.
  const std::vector<int> entries = {0, 35, 165, 254, 1, 48, 79, 100, 144, 176, 207, 208, 224, 240, 128};
  // The pixels come from the very palette the import is given, so each has an entry at distance
  // zero and the nearest match has nothing to approximate.
  RgbImage image = ColourOf(dac, entries, 5);
  WritePng(dir / "in.png", image);

  test::ToolRun in = test::RunTool(QVNTOOL_PATH, {"picture", "import", "in.png", "--palette", "p.pal", "-o", "p.vga"},
                                   dir.path());
  ASSERT_EQ(in.exitCode, 0) << in.err;
  IndexedPicture picture = DecodePicture(test::ReadBytes(dir / "p.vga"), "p.vga");
  EXPECT_EQ(picture.width, 5);
  EXPECT_EQ(picture.height, 3);
  // Four header bytes and one byte for each of the 15 pixels.
  EXPECT_EQ(test::ReadBytes(dir / "p.vga").size(), 4u + 15u);
  // The palette's entries are all distinct but 255, so the indices come back too.
  EXPECT_EQ(picture.pixels, std::vector<uint8_t>(entries.begin(), entries.end()));

  test::ToolRun out = test::RunTool(QVNTOOL_PATH, {"picture", "export", "p.vga", "--palette", "p.pal", "-o", "out.png"},
                                    dir.path());
  ASSERT_EQ(out.exitCode, 0) << out.err;
  RgbImage back = ReadPng(dir / "out.png");
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.height, image.height);
  // This holds only while the export widens palette levels exactly as ColourOf does.
  EXPECT_EQ(back.rgb, image.rgb);
}

TEST(PictureTool, EachPixelTakesTheNearestEntryAndTiesTheLowest) {
  std::vector<uint8_t> dac(768, 0);
  auto set = [&](int e, uint8_t r, uint8_t g, uint8_t b) {
    dac[e * 3] = r;
    dac[e * 3 + 1] = g;
    dac[e * 3 + 2] = b;
  };
  // With the rest of the palette white, entry 0 is the lowest of many equal whites, so the white
  // and nearly white cases below must give 0.
  for (int e = 0; e < 256; ++e) set(e, 63, 63, 63);  // white everywhere but the entries below
  set(3, 0, 0, 0);
  set(7, 63, 0, 0);
  set(9, 0, 0, 63);
  set(10, 0, 0, 63);  // the same blue again: the lower entry wins
  set(12, 32, 32, 32);
  struct Case {
    uint8_t r, g, b;
    uint8_t entry;
  };
  // For example (200, 30, 30) is off the red of entry 7 by 55, 30 and 30, but off the grey of
  // entry 12, about 130 once widened, by about 70, 100 and 100. It therefore takes 7.
  const Case cases[] = {{0, 0, 0, 3},     {20, 10, 10, 3},   {255, 0, 0, 7},   {200, 30, 30, 7},
                        {0, 0, 255, 9},   {10, 10, 230, 9},  {130, 130, 130, 12}, {255, 255, 255, 0},
                        {240, 250, 245, 0}};
  RgbImage image{static_cast<int>(std::size(cases)), 1, {}};
  for (const Case& c : cases) image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
  IndexedPicture picture = RgbToIndexed(image, dac.data());
  ASSERT_EQ(picture.pixels.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(picture.pixels[i], cases[i].entry);
  }
}

TEST(PictureTool, RejectsBadPalettesPicturesAndImages) {
  test::TempDir dir;
  test::WriteBytes(dir / "short.pal", test::Bytes(767, 1));
  test::Bytes bright(768, 0);
  // Byte 300 is the red level of entry 100, as 300 / 3 = 100, and 64 is one above the highest
  // level, 63.
  bright[300] = 64;
  test::WriteBytes(dir / "bright.pal", bright);
  test::WriteBytes(dir / "good.pal", art::MakePalette());
  // The header holds width - 1 and height - 1 as two 16-bit words, low byte first: 3 means 4
  // columns and 1 means 2 rows.
  test::WriteBytes(dir / "cut.vga", test::Bytes{3, 0, 1, 0, 9, 9, 9});  // 4 x 2 wants 8 pixels
  test::WriteBytes(dir / "not.png", test::Bytes{1, 2, 3});
  WritePng(dir / "ok.png", RgbImage{1, 1, {1, 2, 3}});
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  // Exit code 1 stands for a file that is bad or missing, 2 for a bad command line. The export
  // without a palette names the cut picture and still expects 2, so the arguments have to be
  // judged before the file's contents.
  const Case cases[] = {
      {{"import", "ok.png", "--palette", "short.pal", "-o", "x.vga"}, 1, "short.pal: 767 bytes; a palette file has 768"},
      {{"import", "ok.png", "--palette", "bright.pal", "-o", "x.vga"}, 1, "bright.pal: entry 100 holds level 64"},
      {{"import", "not.png", "--palette", "good.pal", "-o", "x.vga"}, 1, "not.png"},
      {{"import", "gone.png", "--palette", "good.pal", "-o", "x.vga"}, 1, "gone.png"},
      {{"export", "cut.vga", "--palette", "good.pal", "-o", "x.png"}, 1,
       "cut.vga: a 4 x 2 picture needs 8 pixel bytes, the file has 3"},
      {{"export", "cut.vga", "-o", "x.png"}, 2, "needs IN.VGA, --palette PAL and -o OUT.png"},
      {{"turn", "cut.vga"}, 2, "unknown picture command 'turn'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"picture"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const std::string& a : args) shown += " " + a;
    SCOPED_TRACE(shown);
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The failing cases share these two output names, so one look after the loop shows that none of
  // them left a file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.vga"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
}  // namespace qvn::tool

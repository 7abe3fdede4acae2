// Every failure of qvntool is one line, "qvntool: FILE: what is wrong", in
// the tool's own words rather than a library's.
#include <gtest/gtest.h>

#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/art/art.h"
#include "tools/formats/level_text.h"
#include "tools/pictures/png_image.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

TEST(ToolMessages, EveryFailureIsOneLineNamingTheFile) {
  test::TempDir dir;
  const fs::path d = dir.path();
  test::WriteBytes(d / "p.pal", art::MakePalette());
  tool::RgbImage image{40, 30, std::vector<uint8_t>(40 * 30 * 3)};
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 37);
  const std::vector<uint8_t> png = tool::EncodePng(image);
  test::WriteBytes(d / "cut.png", test::Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
  test::Bytes damaged = png;
  damaged[20] ^= 0x40;  // inside the header chunk, so its checksum fails
  test::WriteBytes(d / "crc.png", damaged);
  test::WriteBytes(d / "text.png", test::Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
  test::WriteBytes(d / "short.map", test::Bytes(LevelFileSize - 1, 0));
  test::WriteBytes(d / "afile", test::Bytes{1, 2});
  std::string bad = tool::LevelToText(test::ClosedLevel());
  bad[bad.find("grid\n") + 5 + 101 * 3 + 4] = '?';
  test::WriteBytes(d / "bad.txt", test::Bytes(bad.begin(), bad.end()));
  fs::create_directory(d / "sub");

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string line;  // all of standard error but the line feed
  };
  const Case cases[] = {
      {{"picture", "import", "text.png", "--palette", "p.pal", "-o", "o.vga"}, 1, "qvntool: text.png: not a PNG file"},
      {{"picture", "import", "cut.png", "--palette", "p.pal", "-o", "o.vga"}, 1, "qvntool: cut.png: truncated PNG"},
      {{"picture", "import", "crc.png", "--palette", "p.pal", "-o", "o.vga"}, 1,
       "qvntool: crc.png: damaged PNG: a checksum does not match"},
      {{"picture", "import", "gone.png", "--palette", "p.pal", "-o", "o.vga"}, 1,
       "qvntool: gone.png: cannot open: no such file or directory"},
      {{"map", "show", "short.map"}, 1, "qvntool: short.map: 11791 bytes; a level file has 11792"},
      {{"map", "compile", "sub", "-o", "o.map"}, 1, "qvntool: sub: is a directory"},
      {{"map", "compile", "bad.txt", "-o", "o.map"}, 1,
       "qvntool: bad.txt:9:5: unknown character '?'; cells are '.' or '1' to '8'"},
      {{"map", "show", "afile", "-o", "nodir/o.txt"}, 1, "qvntool: afile: 2 bytes; a level file has 11792"},
      {{"assets", "afile"}, 1, "qvntool: afile: is not a directory"},
      {{"map", "compile", "bad.txt"}, 2,
       "qvntool: map: compile needs TEXT and -o MAP; usage: qvntool map compile TEXT -o MAP | map show MAP [-o TEXT] | map render MAP -o FILE.png [--data DIR]"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, c.args, d);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.line + "\n");
    EXPECT_FALSE(fs::exists(d / "o.vga") || fs::exists(d / "o.map") || fs::exists(d / "o.png"));
  }
}

TEST(ToolMessages, PictureImportWarnsOfASizeThatIsNeitherTextureNorBackground) {
  test::TempDir dir;
  test::WriteBytes(dir / "p.pal", art::MakePalette());
  struct Case {
    int width, height;
    bool warned;
  };
  const Case cases[] = {{64, 64, true}, {320, 100, true}, {127, 300, true},   {128, 128, false},
                        {320, 200, false}, {200, 150, false}, {500, 400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    tool::WritePng(dir / "in.png", tool::RgbImage{c.width, c.height,
                                                  std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height * 3, 90)});
    test::ToolRun run =
        test::RunTool(QVNTOOL_PATH, {"picture", "import", "in.png", "--palette", "p.pal", "-o", "o.vga"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string warning = "qvntool: in.png: warning: " + std::to_string(c.width) + " x " +
                                std::to_string(c.height) +
                                " is smaller than a texture (128 x 128) and is not a background (320 x 200)\n";
    EXPECT_EQ(run.err, c.warned ? warning : "");
    EXPECT_EQ(test::ReadBytes(dir / "o.vga").size(), 4u + static_cast<size_t>(c.width) * c.height);
  }
}

}  // namespace
}  // namespace qvn

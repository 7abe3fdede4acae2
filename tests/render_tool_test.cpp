// qvntool render as a user runs it, in a directory of data files.
#include <gtest/gtest.h>

#include "tests/support/maze.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/pictures/png_image.h"

namespace qvn {
namespace {

// Each test gets a new instance of this fixture, so SetUp fills a directory of its own and no test
// finds files that another one rendered or removed.
class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteDataSet(dir.path(), test::ShowcaseLevel()); }
  // The subcommand goes in front of the caller's arguments, and the tool runs with the data
  // directory as its working directory. That is why a bare name such as f.raw can be read back as
  // dir / "f.raw".
  test::ToolRun Render(std::vector<std::string> args) {
    args.insert(args.begin(), "render");
    return test::RunTool(QVNTOOL_PATH, args, dir.path());
  }
  test::TempDir dir;
};

TEST_F(RenderTool, PngIsTheRawPageThroughThePalette) {
  ASSERT_EQ(Render({"--at", "416,352,976", "-o", "f.raw"}).exitCode, 0);
  test::ToolRun png = Render({"--at", "416,352,976", "-o", "f.png"});
  ASSERT_EQ(png.exitCode, 0) << png.err;
  EXPECT_EQ(png.out, "");  // the tables' progress lines are not the tool's output
  test::Bytes page = test::ReadBytes(dir / "f.raw");
  // One byte a pixel, 320 * 200 = 64000. The check is fatal because the conversion and the fixed
  // indices below rely on a whole page.
  ASSERT_EQ(page.size(), 64000u);
  test::Bytes dac = test::PaletteBytes();
  // Three bytes an entry, so entry 255 starts at 255 * 3 = 765. Without this line the expected
  // picture would take that colour from the palette file and not from the running program.
  dac[765] = dac[766] = dac[767] = 0;  // entry 255 is set to black at start-up
  tool::RgbImage expected = tool::IndexedToRgb(page.data(), 320, 200, dac.data());
  tool::RgbImage actual = tool::ReadPng(dir / "f.png");
  EXPECT_EQ(actual.width, 320);
  EXPECT_EQ(actual.height, 200);
  EXPECT_TRUE(actual.rgb == expected.rgb);
  // The page as start-up leaves it: the background outside the view.
  EXPECT_EQ(page[0], test::BackgroundPixel(0, 0));
  // Row 191 is the first below the view, which ends at row 190; column 300 lies to the right of
  // its last column, 224.
  EXPECT_EQ(page[191 * 320 + 100], test::BackgroundPixel(100, 191));
  EXPECT_EQ(page[100 * 320 + 300], test::BackgroundPixel(300, 100));
}

TEST_F(RenderTool, StartPoseIsTheProgramsFirstFrame) {
  test::ToolRun play = test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--dump", "frames"}, dir.path());
  ASSERT_EQ(play.exitCode, 0) << play.err;
  ASSERT_EQ(Render({"--at", "416,352,976", "-o", "f.raw"}).exitCode, 0);
  // The dump's first file must equal a render at 416,352,976, which ties the pose used throughout
  // these tests to the one the program starts in.
  const test::Bytes frame = test::ReadBytes(dir / "frames" / "000001.raw");
  ASSERT_EQ(frame.size(), 64000u);
  EXPECT_TRUE(test::ReadBytes(dir / "f.raw") == frame);
}

TEST_F(RenderTool, FlatAndIcyFloors) {
  ASSERT_EQ(Render({"--at", "416,352,976", "--nofloor", "-o", "flat.raw"}).exitCode, 0);
  test::Bytes flat = test::ReadBytes(dir / "flat.raw");
  // Row 8, column 7 is the view's top left pixel, and row 190, column 224 its bottom right.
  EXPECT_EQ(flat[8 * 320 + 7], 35);     // ceiling corner
  EXPECT_EQ(flat[190 * 320 + 224], 165);  // floor corner

  ASSERT_EQ(Render({"--at", "416,352,976", "-o", "floor.raw"}).exitCode, 0);
  ASSERT_EQ(Render({"--at", "416,352,976", "--ice", "-o", "ice.raw"}).exitCode, 0);
  test::Bytes floor = test::ReadBytes(dir / "floor.raw"), ice = test::ReadBytes(dir / "ice.raw");
  // The test textures put slot s in the colours s * 16 .. s * 16 + 15.
  for (int sx : {7, 100, 224}) {
    // Dividing by 16 turns a colour back into its texture slot: 96 to 111 all give 6. With --ice
    // the floor moves from slot 6 to 7, while the ceiling must stay at 8.
    EXPECT_EQ(floor[190 * 320 + sx] / 16, 6) << sx;
    EXPECT_EQ(ice[190 * 320 + sx] / 16, 7) << sx;
    EXPECT_EQ(floor[8 * 320 + sx] / 16, 8) << sx;
    EXPECT_EQ(ice[8 * 320 + sx] / 16, 8) << sx;
  }
  // The wall of row 3 (code 2) and the door in front at the centre.
  EXPECT_EQ(floor[100 * 320 + 7] / 16, 2);
  // View columns start at screen column 7, so this is view column 108, near the middle of the
  // view.
  EXPECT_EQ(floor[100 * 320 + 7 + 108] / 16, 5);
}

TEST_F(RenderTool, BadCommandLinesAndMissingFiles) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"-o", "f.png"}, "--at X,Y,ANGLE is required"},
      {{"--at", "416,352,976"}, "-o FILE is required"},
      {{"--at", "416,352", "-o", "f.png"}, "--at needs X,Y,ANGLE"},
      {{"--at", "416,352,1303", "-o", "f.png"}, "ANGLE must be a whole number from 0 to 1302"},
      {{"--at", "-1,352,0", "-o", "f.png"}, "X must be"},
      {{"--at", "416,6400,0", "-o", "f.png"}, "Y must be"},
      {{"--at", "416,35x,0", "-o", "f.png"}, "Y must be"},
      {{"--at", "416,352,0", "-o", "f.bmp"}, "FILE must end in .raw or .png"},
      {{"--at", "416,352,0", "--fast", "-o", "f.png"}, "unknown option '--fast'"},
      {{"--at"}, "--at needs a value"},
  };
  for (const Case& c : cases) {
    // Usage faults exit with 2, unlike the missing data file below, which exits with 1. The
    // message is searched for within standard error, so other text may surround it.
    test::ToolRun run = Render(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  std::filesystem::remove(dir / "bkg.vga");
  test::ToolRun run = Render({"--at", "416,352,976", "-o", "f.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("bkg.vga"), std::string::npos) << run.err;
  // The directory is shared with the cases above, so this also shows that none of those refused
  // command lines left a picture behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "f.png"));
}

}  // namespace
}  // namespace qvn

/*
 * Loads pictures, textures and palettes from small files made for each case and compares the page,
 * texture blocks and colour registers byte by byte. The fixture's tests write a file into a
 * temporary directory, load it by its bare name through the headless platform installed there, and
 * look at the result or at the error code. FrameBuffer and Textures are globals of the engine, so
 * the texture test has to point them at its own memory before it loads. The last test runs the
 * whole program from a key script and checks the shown page after every pass.
 */
#include "world/pictures.h"

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "shell/driver.h"
#include "tests/support/test_data.h"
#include "tools/formats/key_script_file.h"
#include "world/framebuffer.h"

namespace qvn {
namespace {

using test::Bytes;
using test::PictureBytes;

// The platform is installed on the temporary directory, which is why the loaders find by bare name
// what Write puts there. It is declared after the directory and so destroyed before it.
class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform = test::InstallHeadless(dir.path()); }
  void Write(const std::string& name, const Bytes& bytes) { test::WriteBytes(dir / name, bytes); }
  // Gives the code of the ProgramError that load throws, or 0 when it returns normally. Other
  // exceptions pass through and fail the test.
  int ErrorOf(const std::function<void()>& load) {
    try {
      load();
    } catch (const ProgramError& e) {
      return e.code;
    }
    return 0;
  }
  test::TempDir dir;
  std::unique_ptr<test::CapturePlatform> platform;
};

// One column changes the value by 7 and one row by 13, modulo 256, so a picture shifted by a pixel
// or a row shows up. Pattern(33, 57) is 973, stored as 205.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13 + 1); }

TEST_F(PicturesTest, FullWidthPicturesFillTheirRowsAndLeaveTheRest) {
  Bytes page(PageSize, 0xEE);
  Write("full.vga", PictureBytes(320, 200, Pattern));
  LoadPicture("full.vga", page.data(), 0, 0);
  EXPECT_EQ(page[0], Pattern(0, 0));
  EXPECT_EQ(page[63999], Pattern(319, 199));
  EXPECT_EQ(page[320 * 57 + 33], Pattern(33, 57));

  page.assign(PageSize, 0xEE);
  Write("band.vga", PictureBytes(320, 50, Pattern));
  LoadPicture("band.vga", page.data(), 0, 0);
  EXPECT_EQ(page[320 * 49 + 319], Pattern(319, 49));
  EXPECT_EQ(page[320 * 50], 0xEE);
  EXPECT_EQ(page[63999], 0xEE);
}

TEST_F(PicturesTest, NarrowPicturesGoRowByRowAtTheirPosition) {
  Bytes page(PageSize, 0xEE);
  Write("small.vga", PictureBytes(10, 4, Pattern));
  // Ten columns from 100 and four rows from 20 end at (109, 23). The bytes just left, right and
  // below must keep their fill.
  LoadPicture("small.vga", page.data(), 100, 20);
  EXPECT_EQ(page[320 * 20 + 100], Pattern(0, 0));
  EXPECT_EQ(page[320 * 23 + 109], Pattern(9, 3));
  EXPECT_EQ(page[320 * 23 + 110], 0xEE);
  EXPECT_EQ(page[320 * 24 + 100], 0xEE);
  EXPECT_EQ(page[320 * 20 + 99], 0xEE);
}

// The page sits between guard bytes that must survive any picture.
TEST_F(PicturesTest, PicturesThatDoNotFitAreClippedToThePage) {
  // At (300, 190) only 20 columns and 10 rows of the 50 x 30 picture show. The one 400 wide must
  // skip 80 bytes after each row or the next would start in the wrong place, and the one at x =
  // 330 must draw nothing rather than wrap into the next row.
  struct Case {
    int width, height, x, y;
  } cases[] = {{50, 30, 300, 190}, {320, 100, 0, 150}, {400, 10, 0, 0},
               {320, 300, 0, 0},   {5, 5, 0, 198},     {7, 3, 330, 0},
               {320, 10, 50, 20}};  // full width: x is not used
  for (const Case& c : cases) {
    Bytes memory(PageSize + 2000, 0xAB);
    uint8_t* page = memory.data() + 1000;
    std::fill(page, page + PageSize, 0);
    Write("big.vga", PictureBytes(c.width, c.height, Pattern));
    LoadPicture("big.vga", page, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(memory[i], 0xAB) << c.width << "x" << c.height;
      ASSERT_EQ(memory[1000 + PageSize + i], 0xAB) << c.width << "x" << c.height;
    }
    const bool fullWidth = c.width == 320;
    const int x0 = fullWidth ? 0 : c.x;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= x0 && x < x0 + c.width && y >= c.y && y < c.y + c.height;
        ASSERT_EQ(page[y * 320 + x], inside ? Pattern(x - x0, y - c.y) : 0)
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
  }
}

TEST_F(PicturesTest, FilesThatEndEarlyStopWith100) {
  Bytes page(PageSize, 0);
  const Bytes whole = PictureBytes(320, 200, Pattern);
  const Bytes narrow = PictureBytes(40, 40, Pattern);
  const Bytes huge = PictureBytes(1, 1, Pattern);  // header made to claim 65536 x 65536
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"half a header", {0x3F}},
      {"full width, one byte short", Bytes(whole.begin(), whole.end() - 1)},
      {"narrow, one byte short", Bytes(narrow.begin(), narrow.end() - 1)},
      {"header claims more than the page", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Write("short.vga", c.bytes);
    EXPECT_EQ(ErrorOf([&] { LoadPicture("short.vga", page.data(), 0, 0); }), 100) << c.what;
  }
  // A file that is not there has its own code, distinct from the 100 of a file that ends early.
  EXPECT_EQ(ErrorOf([&] { LoadPicture("none.vga", page.data(), 0, 0); }), 2);
}

TEST_F(PicturesTest, TexturesAreTheTopLeftSquareAndLeaveThePageBlack) {
  Bytes frame(PageSize, 0x55);
  // LoadTexture works through this page, which is filled with 0x55 beforehand so that the zeros
  // counted later must have been written by the load.
  FrameBuffer = frame.data();
  Bytes block(TextureBytes, 0xEE);
  Textures[3] = block.data();
  Write("wide.vga", PictureBytes(320, 200, Pattern));
  LoadTexture("wide.vga", 3);
  for (int ty = 0; ty < 128; ++ty)
    for (int tx = 0; tx < 128; ++tx) ASSERT_EQ(block[ty * 128 + tx], Pattern(tx, ty));
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), PageSize);

  // A smaller picture leaves colour 0 in the rest of its square.
  Write("tiny.vga", PictureBytes(16, 8, Pattern));
  LoadTexture("tiny.vga", 3);
  // The block still held the wide picture's texels before this load, so the zeros right of column
  // 15 and below row 7 show that the whole square is replaced.
  EXPECT_EQ(block[7 * 128 + 15], Pattern(15, 7));
  EXPECT_EQ(block[7 * 128 + 16], 0);
  EXPECT_EQ(block[8 * 128], 0);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), PageSize);
  FrameBuffer = nullptr;
}

TEST_F(PicturesTest, PaletteLoadsAll256EntriesFromTheFirst768Bytes) {
  Bytes palette = test::PaletteBytes();
  // The 32 bytes beyond 768 must not disturb the load; entry 255 ends at byte 767.
  palette.resize(800, 63);
  Write("long.pal", palette);
  LoadPalette("long.pal");
  EXPECT_EQ(platform->Dac(0).blue, 63);
  EXPECT_EQ(platform->Dac(200).red, 200 % 64);
  EXPECT_EQ(platform->Dac(255).green, (255 / 4) % 64);
  EXPECT_EQ(platform->BlocksInUse(), 0u);  // its buffer is released

  // One byte short, so only the last level of entry 255 is lacking, and that already has to stop
  // the load.
  palette.resize(767);
  Write("short.pal", palette);
  EXPECT_EQ(ErrorOf([] { LoadPalette("short.pal"); }), 100);
}

TEST(FrameBufferOps, FillReadAndCopy) {
  Bytes page(PageSize, 1), screen(PageSize, 0);
  ClearBuffer(0, page.data());
  EXPECT_EQ(std::count(page.begin(), page.end(), 0), PageSize);
  ClearBuffer(0x9C, page.data());
  EXPECT_EQ(std::count(page.begin(), page.end(), 0x9C), PageSize);
  page[63999] = 7;
  page[320] = 8;
  EXPECT_EQ(GetPixel(319, 199, page.data()), 7);
  EXPECT_EQ(GetPixel(0, 1, page.data()), 8);
  // Plain index arithmetic would land on byte 320 here, which holds the 8 stored above, so a 0 can
  // only come from the range check.
  EXPECT_EQ(GetPixel(320, 0, page.data()), 0);  // outside the page
  EXPECT_EQ(GetPixel(0, 200, page.data()), 0);
  CopyBuffer(page.data(), screen.data());
  EXPECT_EQ(screen, page);
}

// Start-up as a whole: what the page and the colour registers hold before the first frame.
TEST(StartUpLoading, BackgroundOverTexturesAndEntry255Black) {
  test::TempDir dir;
  LevelMapRecord level = test::ClosedLevel();
  level.TextureNames[1][0] = 0;  // entry 2 names no file
  test::WriteDataSet(dir.path(), level);
  std::filesystem::remove(dir / "wall2.vga");
  Bytes palette = test::PaletteBytes();
  // Entry 255 is given a visible grey in the file, so the black found in its register at the end
  // must be the program's doing.
  palette[765] = palette[766] = palette[767] = 40;
  test::WriteBytes(dir / "qvntut8.pal", palette);
  auto platform = test::InstallHeadless(dir.path());
  // Walking and turning, on both floors: the frame around the view never changes.
  platform->SetDemo(ParseKeyScript("1 72 75\n3 23\n5 205 77\n7 200 205\n", "keys"));
  int framesChecked = 0;
  RunHooks hooks;
  // A failed ASSERT returns from this lambda alone and the run goes on, but that pass is then not
  // counted. The count of 8 at the end thus also shows that no pass broke off.
  hooks.afterPass = [&] {
    const uint8_t* shown = platform->VideoMemory();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        // The view covers columns 7 to 224 and rows 8 to 190; everything around it belongs to the
        // background.
        if (x < 7 || x > 224 || y < 8 || y > 190) {
          ASSERT_EQ(shown[y * 320 + x], test::BackgroundPixel(x, y))
              << "frame " << FrameCount << " at " << x << "," << y;
        }
      }
    ++framesChecked;
    EXPECT_EQ(Textures[1][5 * 128 + 9], test::TexelOf(1, 9, 5));
    EXPECT_EQ(Textures[8][127 * 128 + 127], test::TexelOf(8, 127, 127));
    EXPECT_EQ(std::count(Textures[2], Textures[2] + TextureBytes, 0), TextureBytes);
  };
  EXPECT_EQ(RunProgram(hooks), 0);
  EXPECT_EQ(framesChecked, 8);
  EXPECT_EQ(platform->errors, "");
  EXPECT_EQ(platform->Dac(255).red + platform->Dac(255).green + platform->Dac(255).blue, 0);
  // The neighbouring entry keeps its level from the file, 254 % 64 = 62, so the blackening stops
  // at entry 255.
  EXPECT_EQ(platform->Dac(254).red, 254 % 64);
}

}  // namespace
}  // namespace qvn

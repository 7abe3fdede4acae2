// The screen as a PNG file: the project's own deflate, inflated back by
// zlib; the picture, decoded by libpng, is the frame through the colour
// registers; and `qvntool render` writes those very bytes.
#include "platform/screenshot.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>

#include "platform/quiet.h"
#include "png/deflate.h"
#include "shell/driver.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/frames/frame_setup.h"
#include "tools/pictures/frame_picture.h"
#include "tools/pictures/png_image.h"
#include "world/framebuffer.h"

namespace qvn {
namespace {

// The buffer has one byte more than expected. A stream that unpacks to one byte too many then
// yields a longer vector and fails the caller's comparison, and one that is longer still makes
// uncompress report an error. The spare byte also keeps the buffer from being empty when size is
// 0.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t size) {
  std::vector<uint8_t> out(size + 1);
  uLongf length = out.size();
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK);
  out.resize(length);
  return out;
}

TEST(Deflate, EveryKindOfInputInflatesBackWhole) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  auto noise = [&](size_t n) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(random());
    return v;
  };
  std::vector<uint8_t> farRepeat = noise(32768);
  // Copied out first because inserting a vector's own range into itself is not allowed: growing it
  // may move the storage the iterators point to.
  const std::vector<uint8_t> again(farRepeat.begin(), farRepeat.begin() + 1000);
  farRepeat.insert(farRepeat.end(), again.begin(), again.end());  // a match exactly 32768 back
  std::vector<uint8_t> pattern;
  // Repeats every 7 bytes and shifts by one every 5000, so matches are plentiful but broken now
  // and then. For i = 5001 the value is 3 * 31 + 1 = 94.
  for (int i = 0; i < 100000; ++i) pattern.push_back(static_cast<uint8_t>(i % 7 * 31 + i / 5000));
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"nothing", {}},
      {"one byte", {42}},
      {"three bytes", {1, 1, 1}},
      {"a long run", std::vector<uint8_t>(70000, 9)},
      {"noise", noise(100000)},
      {"a match at the window's far end", farRepeat},
      {"a pattern", pattern},
      {"every byte", [] {
         std::vector<uint8_t> v;
         // As 7 is odd, its multiples modulo 256 pass through every byte value once in each 256
         // steps, three times in all.
         for (int i = 0; i < 256 * 3; ++i) v.push_back(static_cast<uint8_t>(i * 7));
         return v;
       }()},
  };
  for (const auto& [what, data] : cases) {
    SCOPED_TRACE(what);
    const std::vector<uint8_t> stream = ZlibCompress(data.data(), data.size());
    EXPECT_EQ(Inflate(stream, data.size()), data);
  }
  // Runs and repeats are what frames are made of: they shrink.
  EXPECT_LT(ZlibCompress(pattern.data(), pattern.size()).size(), pattern.size() / 10);
}

TEST(ScreenPng, IsTheFrameThroughTheColourRegistersAndWhatRenderWrites) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  QuietPlatform platform;
  platform.SetDataDirectory(dir.path());
  InstallPlatform(&platform);
  tool::StartUpForFrames(false);
  // The same pose is given to the render command below; change both together.
  DrawFrame(500, 400, 100, true);
  const std::vector<uint8_t> png = ScreenPng(FrameBuffer, platform.DacTable());

  const tool::RgbImage decoded = tool::DecodePng(png, "screen.png");
  // A second route from the same page and registers to colours, so the encoder is not checked
  // against itself.
  const tool::RgbImage expected = tool::PageThroughColourRegisters(FrameBuffer, platform);
  EXPECT_EQ(decoded.width, ScreenWidth);
  EXPECT_EQ(decoded.height, ScreenHeight);
  EXPECT_TRUE(decoded.rgb == expected.rgb) << "the picture is not the frame";
  EXPECT_LT(png.size(), static_cast<size_t>(VideoMemorySize)) << "not compressed";

  const test::ToolRun render = test::RunTool(QVNTOOL_PATH, {"render", "--at", "500,400,100", "-o", "r.png"}, dir.path());
  ASSERT_EQ(render.exitCode, 0) << render.err;
  // Equal bytes ask for more than equal pixels: compression and file layout must agree as well.
  EXPECT_TRUE(test::ReadBytes(dir / "r.png") == png) << "render's PNG is not the screenshot's";
  // The installed platform is a local of this test, so the pointer is cleared before the object is
  // destroyed.
  InstallPlatform(nullptr);
}

TEST(ScreenPng, NamesCarryTheFrameAndTheAttempt) {
  // The frame number is padded to six digits but never cut, and the attempt is left out of the
  // name unless one is given.
  EXPECT_EQ(ScreenshotName(42), "qvntut8-000042.png");
  EXPECT_EQ(ScreenshotName(1234567), "qvntut8-1234567.png");
  EXPECT_EQ(ScreenshotName(42, 2), "qvntut8-000042-2.png");
}

}  // namespace
}  // namespace qvn

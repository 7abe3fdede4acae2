// qvntool map render: a level from above in its textures' mean colours, with
// the empty cells the player cannot reach shaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/maze.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/pictures/level_picture.h"
#include "tools/pictures/png_image.h"
#include "tools/pictures/texture_colours.h"
#include "world/level.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using test::Cell;

// A ring of code-1 walls around the cells x0 + 1 .. x1 - 1, y0 + 1 .. y1 - 1.
void Ring(LevelMapRecord& level, int x0, int y0, int x1, int y1) {
  for (int x = x0; x <= x1; ++x) Cell(level, x, y0) = Cell(level, x, y1) = 1;
  for (int y = y0; y <= y1; ++y) Cell(level, x0, y) = Cell(level, x1, y) = 1;
}

// The showcase room without its lone wall of code 6, a sealed pocket and a
// room behind a door.
LevelMapRecord MapLevel() {
  LevelMapRecord level = test::ShowcaseLevel();
  Cell(level, 3, 12) = CellEmpty;
  Ring(level, 20, 20, 26, 25);    // sealed
  Ring(level, 40, 10, 46, 16);
  Cell(level, 43, 16) = 5;        // opens to the south
  return level;
}

// What an editor's palette shows of each slot: its texture, and the palette
// as the screen shows it.
TEST(SlotColours, KeepEachTextureAndThePaletteAsShown) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  std::array<tool::Rgb, 256> shades;
  const tool::SlotColours slots = tool::LoadSlotColours(dir.path(), test::ClosedLevel(), &shades);
  const test::Bytes palette = test::PaletteBytes();
  for (int i : {0, 1, 130, 254})
    EXPECT_EQ(shades[i], (tool::Rgb{WidenDacLevel(palette[3 * i]), WidenDacLevel(palette[3 * i + 1]),
                                    WidenDacLevel(palette[3 * i + 2])}));
  EXPECT_EQ(shades[255], (tool::Rgb{0, 0, 0})) << "entry 255 is set black";
  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    ASSERT_EQ(slots[slot].texels.size(), 16384u) << slot;
    for (int ty = 0; ty < 128; ty += 31)
      for (int tx = 0; tx < 128; tx += 17)
        EXPECT_EQ(slots[slot].texels[ty * 128 + tx], test::TexelOf(slot, tx, ty)) << slot;
  }
}

TEST(ReachableCells, ThroughEmptyAndDoorCellsSideBySideOnly) {
  LevelMapRecord level = MapLevel();
  // A one-cell pocket (61, 61) whose ring has a corner (62, 62) missing:
  // the pocket touches the open corner cell only diagonally.
  Ring(level, 60, 60, 62, 62);
  Cell(level, 62, 62) = 0;
  const tool::CellFlags reachable = tool::ReachableCells(level);
  auto at = [&](int x, int y) { return reachable[x - 1][y - 1]; };
  EXPECT_TRUE(at(7, 6));
  EXPECT_TRUE(at(7, 3));   // the door
  EXPECT_TRUE(at(7, 2));   // behind it
  EXPECT_TRUE(at(43, 13));  // the room behind the door
  EXPECT_FALSE(at(23, 22));  // the sealed pocket
  EXPECT_TRUE(at(62, 62));
  EXPECT_FALSE(at(61, 61));
  EXPECT_FALSE(at(1, 1));    // walls are never reachable

  Cell(level, 7, 6) = 1;
  const tool::CellFlags none = tool::ReachableCells(level);
  for (const auto& column : none)
    for (bool cell : column) ASSERT_FALSE(cell);
}

class MapRender : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "levels");
    test::WriteDataSet(dir / "data", MapLevel());
    // The level to draw lies apart from the data set that colours it.
    fs::rename(dir / "data" / "qvntut8.map", dir / "levels" / "rooms.map");
  }
  test::ToolRun Render(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"map", "render", "levels/rooms.map", "--data", "data", "-o", "map.png"};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::RunTool(QVNTOOL_PATH, args, dir.path());
  }
  test::TempDir dir;
};

TEST_F(MapRender, Golden) {
  const test::ToolRun run = Render();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  test::ExpectMatchesGolden("map-rooms", tool::ReadPng(dir / "map.png"));
}

// Each cell is the mean of its texture's texels through the palette.
TEST_F(MapRender, WallsInTheirTexturesMeanColour) {
  ASSERT_EQ(Render().exitCode, 0);
  const tool::RgbImage image = tool::ReadPng(dir / "map.png");
  const test::Bytes palette = test::PaletteBytes();
  uint32_t sum[3] = {};
  for (int ty = 0; ty < 128; ++ty)
    for (int tx = 0; tx < 128; ++tx)
      for (int k = 0; k < 3; ++k) sum[k] += WidenDacLevel(palette[3 * test::TexelOf(3, tx, ty) + k]);
  const tool::Rgb mean{uint8_t((sum[0] + 8192) / 16384), uint8_t((sum[1] + 8192) / 16384),
                       uint8_t((sum[2] + 8192) / 16384)};
  const tool::Rect cell = tool::LevelCellRect(10, 8);
  for (int y = cell.y; y < cell.y + cell.h; ++y)
    for (int x = cell.x; x < cell.x + cell.w; ++x) ASSERT_EQ(tool::PixelAt(image, x, y), mean);
}

TEST_F(MapRender, MissingPictureGetsTheFallbackAndAWarning) {
  fs::remove(dir / "data" / "wall3.vga");
  const test::ToolRun run = Render();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("data/wall3.vga: warning: file not found; the cells of code 3"),
            std::string::npos)
      << run.err;
  const tool::RgbImage image = tool::ReadPng(dir / "map.png");
  const tool::Rect cell = tool::LevelCellRect(10, 8);
  int fallback = 0;
  for (int y = cell.y; y < cell.y + cell.h; ++y)
    for (int x = cell.x; x < cell.x + cell.w; ++x) {
      const tool::Rgb p = tool::PixelAt(image, x, y);
      ASSERT_TRUE(p == tool::FallbackColour || (p == tool::Rgb{0, 0, 0}));
      fallback += p == tool::FallbackColour;
    }
  EXPECT_GT(fallback, cell.w * cell.h / 2);
  EXPECT_NE(tool::PixelAt(image, tool::LevelCellRect(4, 8).x, tool::LevelCellRect(4, 8).y),
            tool::FallbackColour);
}

TEST_F(MapRender, BadInputIsAClearError) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* message;
  } cases[] = {
      {"short level", [&] { fs::resize_file(dir / "levels" / "rooms.map", 11791); },
       "levels/rooms.map: 11791 bytes; a level file has 11792"},
      {"code 9", [&] {
         LevelMapRecord level = MapLevel();
         Cell(level, 30, 40) = 9;
         test::WriteBytes(dir / "levels" / "rooms.map", test::LevelBytes(level));
       }, "levels/rooms.map: cell (30, 40) holds code 9"},
      {"no palette", [&] { fs::remove(dir / "data" / "qvntut8.pal"); },
       "data/qvntut8.pal: file not found"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.spoil();
    const test::ToolRun run = Render();
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "map.png")) << c.what;
  }
  EXPECT_EQ(test::RunTool(QVNTOOL_PATH, {"map", "render", "levels/rooms.map"}, dir.path()).exitCode, 2);
  EXPECT_EQ(Render({"--zoom"}).exitCode, 2);
}

// The picture never replaces the level it shows: an output that is not a
// PNG name is refused before anything is read, and one that is the level
// file itself, whatever its name, before anything is written.
TEST_F(MapRender, RefusesToWriteOverItsLevel) {
  const test::Bytes level = test::ReadBytes(dir / "levels" / "rooms.map");
  const test::ToolRun asMap =
      test::RunTool(QVNTOOL_PATH, {"map", "render", "levels/rooms.map", "-o", "levels/rooms.map"}, dir.path());
  EXPECT_EQ(asMap.exitCode, 2) << asMap.err;
  fs::copy_file(dir / "levels" / "rooms.map", dir / "levels" / "rooms.png");
  const test::ToolRun same = test::RunTool(
      QVNTOOL_PATH, {"map", "render", "levels/rooms.png", "--data", "data", "-o", "levels/rooms.png"}, dir.path());
  EXPECT_EQ(same.exitCode, 1);
  EXPECT_NE(same.err.find("levels/rooms.png: is the same file as the input"), std::string::npos) << same.err;
  EXPECT_EQ(test::ReadBytes(dir / "levels" / "rooms.map"), level);
  EXPECT_EQ(test::ReadBytes(dir / "levels" / "rooms.png"), level);
}

// A door at the start still lets the player out; only a wall there walls in.
TEST_F(MapRender, StartCellWarningsSayWhatTheStartHolds) {
  const struct {
    uint8_t code;
    const char* warning;
  } cases[] = {{CellDoor, "the start cell (7, 6) is not empty; the player starts inside it"},
               {2, "the start cell (7, 6) is a wall; no cell is reachable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    LevelMapRecord level = MapLevel();
    Cell(level, 7, 6) = c.code;
    test::WriteBytes(dir / "levels" / "rooms.map", test::LevelBytes(level));
    const test::ToolRun run = Render();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "qvntool: levels/rooms.map: warning: " + std::string(c.warning) + "\n");
  }
}

}  // namespace
}  // namespace qvn

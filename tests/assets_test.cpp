// The default data set: its files, the design of the default level, the art's
// ground rules, and the program running on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

#include "draw/pixel_font.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/art/art.h"
#include "tools/art/default_data_set.h"
#include "tools/formats/level_text.h"
#include "tools/formats/picture_file.h"

namespace qvn {
namespace {

using test::Bytes;

// Low byte first: 319 is stored as 3F 01 and read back as 63 | 1 << 8.
int Word(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

LevelMapRecord DefaultLevel() {
  return tool::CompileLevelText(std::string(tool::DefaultLevelText()), "default.txt").level;
}

// Coordinates count from 1 with x as the first index, so At(l, 7, 6) reads Cells[6][5]. Nothing
// checks the range; callers must stay within 1..GridSize.
uint8_t At(const LevelMapRecord& l, int x, int y) { return l.Cells[x - 1][y - 1]; }
bool Solid(uint8_t code) { return code != CellEmpty && code != CellDoor; }

TEST(Assets, WritesEveryFileTheProgramReadsWithItsSizeAndHeader) {
  test::TempDir dir;
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"assets", "set"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::filesystem::path set = dir / "set";

  Bytes map = test::ReadBytes(set / "qvntut8.map");
  ASSERT_EQ(map.size(), static_cast<size_t>(LevelFileSize));
  Bytes pal = test::ReadBytes(set / "qvntut8.pal");
  ASSERT_EQ(pal.size(), 768u);
  for (uint8_t level : pal) EXPECT_LE(level, 63);

  std::set<std::string> pictures = {"QVNTEX5.VGA", "QVNTEX6.VGA", "QVNTEX7.VGA", "QVNTEX8.VGA"};
  for (int entry = 0; entry < 4; ++entry) {
    // Each name sits in a 256-byte slot as a length byte and then its characters: the third has
    // its length at 512 and its text from 513.
    std::string name(reinterpret_cast<const char*>(&map[entry * 256 + 1]), map[entry * 256]);
    ASSERT_FALSE(name.empty()) << "wall texture " << entry + 1 << " unnamed";
    pictures.insert(name);
  }
  // Reaches eight only if the map's four names differ from one another and from the fixed four, as
  // a set drops repeats.
  EXPECT_EQ(pictures.size(), 8u) << "the wall pictures repeat a name";
  for (const std::string& name : pictures) {
    SCOPED_TRACE(name);
    Bytes b = test::ReadBytes(set / name);
    // A four-byte header, then one byte a pixel. The header holds the last column and row, not the
    // size, hence 127 for 128.
    ASSERT_EQ(b.size(), 4u + 128u * 128u);
    EXPECT_EQ(Word(b, 0), 127);
    EXPECT_EQ(Word(b, 2), 127);
  }
  Bytes bkg = test::ReadBytes(set / "bkg.vga");
  ASSERT_EQ(bkg.size(), 4u + 64000u);
  EXPECT_EQ(Word(bkg, 0), 319);
  EXPECT_EQ(Word(bkg, 2), 199);

  std::set<std::string> listed;
  for (const tool::DataFile& f : tool::DefaultDataSet()) listed.insert(f.name);
  std::set<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(set)) written.insert(e.path().filename().string());
  // Equal sets rule out both a missing and a stray file. The eleven are eight wall pictures, the
  // background, the map and the palette.
  EXPECT_EQ(written, listed);
  EXPECT_EQ(written.size(), 11u);
}

TEST(Assets, SameBytesEveryTimeAndInTheBuildTree) {
  test::TempDir a, b;
  tool::WriteDefaultDataSet(a.path(), false);
  tool::WriteDefaultDataSet(b.path(), false);
  // The build writes the data set for `make run`; it must be the current one.
  std::filesystem::path built = std::filesystem::path(QVN_BINARY_DIR) / "data";
  for (const tool::DataFile& file : tool::DefaultDataSet()) {
    const std::string& f = file.name;
    SCOPED_TRACE(f);
    Bytes first = test::ReadBytes(a / f);
    // Without this, files that came out empty everywhere would count as equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, test::ReadBytes(b / f));
    EXPECT_EQ(first, test::ReadBytes(built / f));
  }
}

TEST(Assets, PaletteKeepsTheFlatColoursAndBlack) {
  std::vector<uint8_t> dac = art::MakePalette();
  auto entry = [&](int i) { return std::vector<int>{dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]}; };
  EXPECT_EQ(entry(255), (std::vector<int>{0, 0, 0}));
  // The flat fill: a ceiling darker than the floor, neither black nor glaring.
  int ceiling = dac[35 * 3] + dac[35 * 3 + 1] + dac[35 * 3 + 2];
  int floor = dac[165 * 3] + dac[165 * 3 + 1] + dac[165 * 3 + 2];
  EXPECT_GT(ceiling, 30);
  EXPECT_LT(ceiling, floor);
  EXPECT_LT(floor, 120);
  // Ramps run from dark to light, and no two entries but 0 and 255 are alike, so
  // that a picture exported and imported again keeps its indices.
  for (art::Ramp r : {art::Grey, art::Plaster, art::BrickRed, art::Slate, art::Wood, art::Steel, art::Terracotta,
                      art::Ice, art::Paint, art::Brass, art::Navy})
    for (int i = r.first + 1; i < r.first + r.length; ++i) {
      int prev = dac[(i - 1) * 3] + dac[(i - 1) * 3 + 1] + dac[(i - 1) * 3 + 2];
      EXPECT_GE(dac[i * 3] + dac[i * 3 + 1] + dac[i * 3 + 2], prev) << "entry " << i;
    }
  std::set<std::vector<int>> seen;
  // Entry 255 is left out, so its black may occur once more among 0..254.
  for (int i = 0; i < 255; ++i) EXPECT_TRUE(seen.insert(entry(i)).second) << "entry " << i << " repeats";
}

TEST(Assets, TexturesAreDistinctPicturesAndTheViewWindowIsLeftToTheRenderers) {
  std::vector<std::set<uint8_t>> colours;
  for (int slot = 1; slot <= 8; ++slot) {
    tool::IndexedPicture t = art::MakeTexture(slot);
    ASSERT_EQ(t.pixels.size(), 128u * 128u);
    colours.emplace_back(t.pixels.begin(), t.pixels.end());
    // Not flat: several shades, none covering a large part of the texture.
    EXPECT_GE(colours.back().size(), 6u) << "slot " << slot;
    size_t most = 0;
    for (uint8_t c : colours.back())
      most = std::max(most, static_cast<size_t>(std::count(t.pixels.begin(), t.pixels.end(), c)));
    // Below 40 percent: of 16384 pixels, one index may cover at most 6553.
    EXPECT_LT(most * 100, t.pixels.size() * 40) << "slot " << slot << " is nearly flat";
    // The set holds an index once however many pixels use it, so count is 0 or 1: black must occur
    // in slot 5 and in no other.
    EXPECT_EQ(colours.back().count(art::Black), slot == 5 ? 1u : 0u) << "slot " << slot;  // the keyhole
  }
  // The four walls are drawn from different ramps: no texture shares most of its colours with another.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      size_t shared = 0;
      for (uint8_t c : colours[a]) shared += colours[b].count(c);
      // Less than half of the lower-numbered wall's colours may recur in the other: with 10
      // colours, 4 shared pass and 5 fail.
      EXPECT_LT(shared * 2, colours[a].size()) << "walls " << a + 1 << " and " << b + 1;
    }
  tool::IndexedPicture bkg = art::MakeBackground();
  ASSERT_EQ(bkg.pixels.size(), 64000u);
  std::set<uint8_t> frame;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t p = bkg.pixels[y * 320 + x];
      // The window is 218 columns by 183 rows, bounds included, and must hold index 0 throughout.
      // The else belongs to this if, as GoogleTest's macros are built not to capture it.
      if (x >= 7 && x <= 224 && y >= 8 && y <= 190) EXPECT_EQ(p, 0) << x << "," << y;
      else frame.insert(p);
    }
  EXPECT_GE(frame.size(), 40u);
}

TEST(Assets, FontHasADistinctGlyphForEveryCharacterItShows) {
  const std::string shown = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/.,:!'()+=<>^_";
  std::set<std::vector<uint8_t>> glyphs;
  std::vector<uint8_t> missing;
  // Character 1 is taken as one without a glyph; a shown character whose rows equal these counts
  // as undrawn.
  for (int r = 0; r < GlyphHeight; ++r) missing.push_back(GlyphRow('\x01', r));
  for (char c : shown) {
    std::vector<uint8_t> rows;
    for (int r = 0; r < GlyphHeight; ++r) rows.push_back(GlyphRow(c, r));
    EXPECT_NE(rows, missing) << c;
    EXPECT_TRUE(glyphs.insert(rows).second) << c << " looks like another glyph";
  }
  for (int r = 0; r < GlyphHeight; ++r) EXPECT_EQ(GlyphRow(' ', r), 0);
  EXPECT_EQ(TextWidth("AB"), 11);
  EXPECT_EQ(TextWidth("QVN", 2, 1), 32);
}

TEST(DefaultLevel, IsClosedStartsEmptyAndUsesEveryWallCode) {
  LevelMapRecord l = DefaultLevel();
  // One index walks all four edges. A door is not solid here, so none may stand on the border, and
  // a walk through empty cells is bound to end at a wall or door.
  for (int i = 1; i <= GridSize; ++i) {
    EXPECT_TRUE(Solid(At(l, i, 1)) && Solid(At(l, i, 100))) << "column " << i;
    EXPECT_TRUE(Solid(At(l, 1, i)) && Solid(At(l, 100, i))) << "row " << i;
  }
  EXPECT_EQ(At(l, 7, 6), CellEmpty);
  std::set<int> codes;
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y) {
      EXPECT_LE(At(l, x, y), MaxCellCode);
      codes.insert(At(l, x, y));
    }
  EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(DefaultLevel, StartViewLooksAtAWallWithADoorInIt) {
  LevelMapRecord l = DefaultLevel();
  // Facing smaller y from (7, 6): the door straight ahead, wall on either side of it.
  int y = 6;
  while (At(l, 7, y) == CellEmpty) --y;
  // The walk toward smaller y has no bound of its own; it relies on the closed border to stop.
  // From y = 6, the limit below allows a door at y = 2 but not at y = 1.
  EXPECT_EQ(At(l, 7, y), CellDoor);
  EXPECT_LE(6 - y, 4) << "the door is too far to read";
  for (int x : {5, 6, 8, 9}) EXPECT_TRUE(Solid(At(l, x, y))) << x;
}

TEST(DefaultLevel, DoorsStandInDoorwaysAndEveryCellIsReachable) {
  LevelMapRecord l = DefaultLevel();
  int doors = 0;
  // Border cells are skipped so that all four neighbours exist.
  for (int x = 2; x < GridSize; ++x)
    for (int y = 2; y < GridSize; ++y) {
      if (At(l, x, y) != CellDoor) continue;
      ++doors;
      // Walls on both sides along x, empty cells before and behind along y; acrossY is the same
      // turned by 90 degrees. Two doors side by side satisfy neither.
      bool acrossX = Solid(At(l, x - 1, y)) && Solid(At(l, x + 1, y)) && At(l, x, y - 1) == CellEmpty &&
                     At(l, x, y + 1) == CellEmpty;
      bool acrossY = Solid(At(l, x, y - 1)) && Solid(At(l, x, y + 1)) && At(l, x - 1, y) == CellEmpty &&
                     At(l, x + 1, y) == CellEmpty;
      EXPECT_TRUE(acrossX || acrossY) << "door (" << x << ", " << y << ") is not in a doorway";
    }
  EXPECT_GE(doors, 8);

  // Walking through doors, every empty cell can be reached from the start.
  // Without the doors the empty cells fall apart into the rooms.
  auto regions = [&](bool throughDoors, std::vector<int>& label) {
    // A cell's label is the number of its region, -1 while unvisited. Refilling here lets both
    // calls share one vector.
    label.assign(GridSize * GridSize, -1);
    int count = 0;
    for (int sx = 1; sx <= GridSize; ++sx)
      for (int sy = 1; sy <= GridSize; ++sy) {
        // Only an unlabelled empty cell starts a region, so a door never counts as one by itself.
        if (At(l, sx, sy) != CellEmpty || label[(sx - 1) * GridSize + sy - 1] >= 0) continue;
        std::deque<std::pair<int, int>> queue = {{sx, sy}};
        label[(sx - 1) * GridSize + sy - 1] = count;
        while (!queue.empty()) {
          auto [x, y] = queue.front();
          queue.pop_front();
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = x + dx, ny = y + dy;
            // The grid test must come first, because the label index is valid only inside the
            // grid.
            if (!InGrid(nx, ny) || label[(nx - 1) * GridSize + ny - 1] >= 0) continue;
            uint8_t c = At(l, nx, ny);
            if (c == CellEmpty || (throughDoors && c == CellDoor)) {
              // Labelled on entering the queue rather than on leaving it, so that no cell is
              // queued twice.
              label[(nx - 1) * GridSize + ny - 1] = count;
              queue.push_back({nx, ny});
            }
          }
        }
        ++count;
      }
    return count;
  };
  std::vector<int> label;
  EXPECT_EQ(regions(true, label), 1);
  EXPECT_GE(regions(false, label), 6);
}

TEST(DefaultLevel, HasALongHallAndPillars) {
  LevelMapRecord l = DefaultLevel();
  int longest = 0;
  for (int y = 1; y <= GridSize; ++y)
    for (int x = 1, run = 0; x <= GridSize; ++x) {
      // Length of the empty stretch ending at x: empty, empty, wall, empty gives 1, 2, 0, 1. The
      // inner loop declares run, so no stretch carries over into the next line.
      run = At(l, x, y) == CellEmpty ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1, run = 0; y <= GridSize; ++y) {
      run = At(l, x, y) == CellEmpty ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  EXPECT_GE(longest, 30);
  // A pillar: a wall cell with empty cells on all four sides.
  int pillars = 0;
  for (int x = 2; x < GridSize; ++x)
    for (int y = 2; y < GridSize; ++y)
      if (Solid(At(l, x, y)) && At(l, x - 1, y) == CellEmpty && At(l, x + 1, y) == CellEmpty &&
          At(l, x, y - 1) == CellEmpty && At(l, x, y + 1) == CellEmpty)
        ++pillars;
  EXPECT_GE(pillars, 8);
}

// The end is exclusive: a ramp with first 16 and length 8 covers 16..23.
bool InRamp(uint8_t c, art::Ramp r) { return c >= r.first && c < r.first + r.length; }

// At 64 units a cell, the pose's 416 and 352 are 6 × 64 + 32 and 5 × 64 + 32, the centre of cell
// (7, 6).
TEST(Assets, FirstFrameShowsTheDoorBetweenBrickWalls) {
  test::TempDir dir;
  ASSERT_EQ(test::RunTool(QVNTOOL_PATH, {"assets", "."}, dir.path()).exitCode, 0);
  // The start pose: the middle of cell (7, 6), facing smaller y.
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"render", "--at", "416,352,976", "-o", "f.raw"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Bytes page = test::ReadBytes(dir / "f.raw");
  ASSERT_EQ(page.size(), 64000u);
  // Only the colour family is compared, so another shade of the same ramp still passes. The page
  // has no header: a pixel lies at row × 320 + column.
  auto ramps = [&](int column, int row, std::initializer_list<art::Ramp> allowed) {
    uint8_t c = page[row * 320 + column];
    for (art::Ramp r : allowed)
      if (InRamp(c, r)) return true;
    return false;
  };
  // The door's painted leaf fills the middle of the view at eye height, brick
  // and mortar the sides; tiles below, plaster above.
  for (int column : {100, 116, 132}) EXPECT_TRUE(ramps(column, 100, {art::Paint})) << column;
  for (int column : {20, 40, 190, 210})
    EXPECT_TRUE(ramps(column, 100, {art::BrickRed, art::Grey})) << column;
  for (int column : {30, 116, 200}) {
    EXPECT_TRUE(ramps(column, 180, {art::Terracotta, art::Slate, art::Grey})) << column;
    EXPECT_TRUE(ramps(column, 12, {art::Plaster})) << column;
  }
}

TEST(Assets, ProgramPlaysTheDefaultDataSetHeadless) {
  test::TempDir dir;
  ASSERT_EQ(test::RunTool(QVNTOOL_PATH, {"assets", "."}, dir.path()).exitCode, 0);
  // Walk up to the door, open it, walk through, turn, toggle the ice and quit.
  test::WriteBytes(dir / "keys.txt", [] {
    // Each line is a frame number followed by keyboard scan codes. 224 is the prefix of an
    // extended key, and a release is the press code plus 128: the up arrow goes down as 72 at
    // frame 0 and comes up as 200 at frame 40. Code 1, Escape, ends the run at 150.
    std::string k = "0 224 72\n40 224 200\n41 57\n42 185\n80 224 72\n120 224 77\n140 224 205 224 200\n"
                    "141 23\n142 151\n150 1\n";
    return Bytes(k.begin(), k.end());
  }());
  test::ToolRun run =
      test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--demo", "keys.txt", "--dump", "frames"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("150 frames rendered"), std::string::npos) << run.out;
  // The frames show the background around the view window unchanged.
  Bytes bkg = test::ReadBytes(dir / "bkg.vga");
  Bytes frame = test::ReadBytes(dir / "frames" / "000150.raw");
  ASSERT_EQ(frame.size(), 64000u);
  // Columns 6 and 225 touch the window's edges at 7 and 224, so drawing one pixel too wide shows
  // up. The background's offset is 4 larger for its file header, which the frame lacks.
  for (int y = 0; y < 200; ++y)
    for (int x : {0, 3, 6, 225, 230, 280, 319})
      ASSERT_EQ(frame[y * 320 + x], bkg[4 + y * 320 + x]) << x << "," << y;
}

}  // namespace
}  // namespace qvn

// qvntool check: each fault of a data set found as the program would meet it,
// one line with file and place, errors before warnings, exit 1 on an error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/checks/data_check.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using Level = LevelMapRecord;

// A picture file of one colour, for the cases where only the size in its header matters.
test::Bytes Flat(int width, int height) { return test::PictureBytes(width, height, [](int, int) { return 7; }); }

// Edits a file of the sound data set in place, so a case changes just the bytes it names and the
// rest stays valid. The callback may also resize the buffer, which is how files get cut short or
// lengthened.
void Rewrite(const fs::path& file, const std::function<void(test::Bytes&)>& change) {
  test::Bytes bytes = test::ReadBytes(file);
  change(bytes);
  test::WriteBytes(file, bytes);
}

// Findings are compared as finished text, in the order the check returns them. Wording, place and
// order are thus all tested, and a failure prints the findings as a user would read them.
std::vector<std::string> Lines(const std::vector<tool::Finding>& findings) {
  std::vector<std::string> lines;
  for (const tool::Finding& f : findings) lines.push_back(tool::FormatFinding(f));
  return lines;
}

// Checks a freshly written test data set in the process, then the built data directory and the
// test set again through the tool, which adds the summary line and the exit code.
TEST(DataCheck, TheDefaultAndTheTestDataSetsAreSound) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  EXPECT_EQ(Lines(tool::CheckDataSet(dir.path())), std::vector<std::string>{});
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"check", (fs::path(QVN_BINARY_DIR) / "data").string()}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The summary repeats the directory as it was given, here an absolute path although the tool
  // runs elsewhere. The whole output is compared, so a single finding would fail the test.
  EXPECT_EQ(run.out, std::string(QVN_BINARY_DIR) + "/data: 0 errors, 0 warnings\n");
  // Without DIR, the current directory; its files are named as they are.
  run = test::RunTool(QVNTOOL_PATH, {"check"}, dir.path());
  EXPECT_EQ(run.out, ".: 0 errors, 0 warnings\n");
}

// Each case spoils a fresh, sound data set in one way and gives the complete list of findings
// expected. A second finding that merely follows from the same fault fails the case as much as a
// missing one.
TEST(DataCheck, FindsEachFaultWithItsFileAndPlace) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&, Level&)> spoil;  // on the files, or on the level written after
    // Written without the directory, which the loop below puts in front. An empty list means the
    // change must be accepted without a finding.
    std::vector<std::string> lines;                     // the findings of the case
  };
  const Case cases[] = {
      {"missing palette", [](const fs::path& d, Level&) { fs::remove(d / "qvntut8.pal"); },
       {"qvntut8.pal: error: the palette is missing; the program stops with error 2"}},
      {"a FIFO for a texture",
       [](const fs::path& d, Level&) {
         // The texture has to go first, since mkfifo fails on a path that exists. Opening a FIFO
         // for reading normally blocks until a writer comes, so a check that opened it before
         // looking at its type could hang here.
         fs::remove(d / "QVNTEX6.VGA");
         mkfifo((d / "QVNTEX6.VGA").c_str(), 0644);
       },
       {"QVNTEX6.VGA: error: is a FIFO, not a regular file; the program stops with error 2"}},
      {"a directory for the background",
       [](const fs::path& d, Level&) {
         fs::remove(d / "bkg.vga");
         fs::create_directory(d / "bkg.vga");
       },
       {"bkg.vga: error: is a directory, not a regular file; the program stops with error 2"}},
      {"letter case differs", [](const fs::path& d, Level&) { fs::rename(d / "QVNTEX5.VGA", d / "qvntex5.vga"); }, {}},
      {"short level", [](const fs::path& d, Level&) { Rewrite(d / "qvntut8.map", [](test::Bytes& b) { b.pop_back(); }); },
       {"qvntut8.map: error: 11791 bytes; a level file needs 11792: the program stops with error 100"}},
      {"long palette with bright levels",
       [](const fs::path& d, Level&) {
         // Byte 3 * 40 + 1 is the green level of entry 40 and byte 3 * 41 the red level of entry
         // 41. 64 is the lowest level that is too high. The two share one finding placed at the
         // first, and the byte added at the end gives the other.
         Rewrite(d / "qvntut8.pal", [](test::Bytes& b) {
           b[3 * 40 + 1] = 64;
           b[3 * 41] = 255;
           b.push_back(0);
         });
       },
       {"qvntut8.pal: warning: the 1 byte after the first 768 are never read",
        "qvntut8.pal: entry 40: warning: 2 colour levels above 63, the first the green level 64; the colour "
        "registers keep only the low 6 bits"}},
      {"short palette", [](const fs::path& d, Level&) { test::WriteBytes(d / "qvntut8.pal", test::Bytes(767, 1)); },
       {"qvntut8.pal: error: 767 bytes; a palette file needs 768: the program stops with error 100"}},
      {"small texture", [](const fs::path& d, Level&) { test::WriteBytes(d / "wall3.vga", Flat(64, 128)); },
       {"wall3.vga: header: error: 64 x 128; texture 3 needs at least 128 x 128, the rest of its square shows "
        "colour 0"}},
      {"large texture", [](const fs::path& d, Level&) { test::WriteBytes(d / "QVNTEX8.VGA", Flat(320, 200)); }, {}},
      {"background of the wrong size", [](const fs::path& d, Level&) { test::WriteBytes(d / "bkg.vga", Flat(320, 100)); },
       {"bkg.vga: header: error: 320 x 100; the background is 320 x 200, or the screen around the view is left "
        "wrong"}},
      {"cut picture",
       [](const fs::path& d, Level&) { Rewrite(d / "QVNTEX7.VGA", [](test::Bytes& b) { b.resize(1000); }); },
       {"QVNTEX7.VGA: error: 1000 bytes; a 128 x 128 picture file needs 16388: the program stops with error 100"}},
      {"picture without a header", [](const fs::path& d, Level&) { test::WriteBytes(d / "wall1.vga", {1, 0}); },
       {"wall1.vga: header: error: 2 bytes; a picture starts with a 4-byte header: the program stops with error 100"}},
      {"picture with bytes after it",
       [](const fs::path& d, Level&) { Rewrite(d / "wall2.vga", [](test::Bytes& b) { b.resize(b.size() + 3); }); },
       {"wall2.vga: warning: the 3 bytes after the first 16388 are never read"}},
      {"codes above 8",
       [](const fs::path&, Level& l) {
         // Twelve bad cells, x from 20 to 31: the first ten get a line each, and the last two, 30
         // and 31, are only counted in the closing line.
         for (int x = 20; x < 32; ++x) test::Cell(l, x, 34) = static_cast<uint8_t>(x == 20 ? 9 : 200);
       },
       {"qvntut8.map: cell (20, 34): error: code 9; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (21, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (22, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (23, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (24, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (25, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (26, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (27, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (28, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: cell (29, 34): error: code 200; cell codes go from 0 to 8: the program refuses the level",
        "qvntut8.map: error: 2 more cells hold codes above 8"}},
      {"open border and a door in it",
       [](const fs::path&, Level& l) {
         // Cell (100, 40) is named as the first although its column is the last, because row 40
         // comes before row 50. The door still has border walls above and below it, so no door
         // warning joins the error.
         test::Cell(l, 100, 40) = CellDoor;
         test::Cell(l, 1, 50) = CellEmpty;
       },
       {"qvntut8.map: cell (100, 40): error: the border is open at 2 cells (empty or doors), the first here; the "
        "player can walk off the grid"}},
      {"start inside a wall", [](const fs::path&, Level& l) { test::Cell(l, 7, 6) = 2; },
       {"qvntut8.map: cell (7, 6): error: the start cell holds code 2; the player starts inside it"}},
      {"start walled in",
       [](const fs::path&, Level& l) {
         // Closing the four neighbours of the start cell also cuts off the rest of the level, yet
         // only this error is expected, without a warning about unreachable cells.
         test::Cell(l, 6, 6) = test::Cell(l, 8, 6) = test::Cell(l, 7, 5) = test::Cell(l, 7, 7) = 3;
       },
       {"qvntut8.map: cell (7, 6): error: the start cell is walled in on all four sides; the player cannot move"}},
      {"wall code without a texture name",
       [](const fs::path& d, Level& l) {
         // With its name gone, texture 3 is not looked for, so removing the file adds no finding
         // about a missing texture. The error comes from the wall at (30, 30) that uses code 3.
         SetTextureName(l, 3, "");
         fs::remove(d / "wall3.vga");
         test::Cell(l, 30, 30) = 3;
       },
       {"qvntut8.map: cell (30, 30): error: walls of code 3 but texture 3 has no name; they show a texture that "
        "was never loaded"}},
      {"a name ending in a space", [](const fs::path&, Level& l) { SetTextureName(l, 4, "wall4.vga "); },
       {"wall4.vga : error: texture 4 is missing (the name ends in a space); the program stops with error 2"}},
      {"doors with and without their walls",
       [](const fs::path&, Level& l) {
         // The wall must be drawn before the door is set into it. That door has walls above and
         // below, so it gets no warning, and it keeps the far side of the level reachable from the
         // start.
         for (int y = 2; y < 100; ++y) test::Cell(l, 50, y) = 1;  // a wall across the level
         test::Cell(l, 50, 30) = CellDoor;                        // a doorway in it
         test::Cell(l, 20, 20) = CellDoor;                        // a door in the open
         test::Cell(l, 60, 60) = CellDoor;                        // a corner: walls on two sides, not opposite
         // Walls to the right of the door and below it: two sides, but adjacent ones, which do not
         // count as a doorway.
         test::Cell(l, 61, 60) = test::Cell(l, 60, 61) = 4;
       },
       {"qvntut8.map: cell (20, 20): warning: the door has no walls on two opposite sides; its edges show as gaps",
        "qvntut8.map: cell (60, 60): warning: the door has no walls on two opposite sides; its edges show as gaps"}},
      {"a room no door leads to",
       [](const fs::path&, Level& l) {
         // Draws the outline of a 5 x 5 square, whose inside, 41 to 43 in both directions, is the
         // 3 x 3 = 9 cells reported.
         for (int i = 40; i <= 44; ++i) test::Cell(l, i, 40) = test::Cell(l, i, 44) = test::Cell(l, 40, i) = test::Cell(l, 44, i) = 6;
       },
       {"qvntut8.map: cell (41, 41): warning: 9 empty cells cannot be reached from the start, even through doors; "
        "the first here"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps one fault from leaking into the next.
    test::TempDir dir;
    test::WriteDataSet(dir.path());
    Level level = test::ClosedLevel();
    c.spoil(dir.path(), level);
    // The level is written only if the case changed it. Writing it every time would put back a
    // full 11792-byte file over the one the short level case had just cut to 11791, and that fault
    // would vanish.
    if (std::memcmp(&level, test::LevelBytes(test::ClosedLevel()).data(), sizeof level) != 0)
      test::WriteBytes(dir / "qvntut8.map", test::LevelBytes(level));
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(dir.path().string() + "/" + line);
    EXPECT_EQ(Lines(tool::CheckDataSet(dir.path())), expected);
  }
}

// An editor shows each finding's cells: all of them, also those its line only counts.
TEST(DataCheck, FindingsNameEveryCellTheyAreAbout) {
  using Cells = std::vector<std::pair<int, int>>;
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  Level level = test::ClosedLevel();
  // One level carries three faults at once, each with more than one cell: the open border, a
  // cut-off area and bad codes.
  test::Cell(level, 1, 50) = test::Cell(level, 1, 51) = CellEmpty;
  for (int x = 2; x <= 99; ++x) test::Cell(level, x, 90) = 2;  // rows 91 to 99 cut off
  // Twelve cells again, so that ten are listed singly and (12, 20) and (13, 20) fall to the
  // finding that only counts them.
  for (int x = 2; x <= 13; ++x) test::Cell(level, x, 20) = 12;
  test::WriteBytes(dir / "qvntut8.map", test::LevelBytes(level));
  // Keyed by the first 20 characters of the message. emplace keeps the first entry for a key, so
  // of the ten single findings for code 12 only that of (2, 20) stays. A finding that never came
  // reads as an empty list and fails its comparison.
  std::map<std::string, Cells> found;
  // The first finding of each kind.
  for (const tool::Finding& f : tool::CheckDataSet(dir.path())) found.emplace(f.message.substr(0, 20), f.cells);

  EXPECT_EQ(found["the border is open a"], (Cells{{1, 50}, {1, 51}}));
  EXPECT_EQ(found["code 12; cell codes "], (Cells{{2, 20}}));
  EXPECT_EQ(found["2 more cells hold co"], (Cells{{12, 20}, {13, 20}}));
  // Rows 91 to 99 with 98 cells each make the 882 of the message. The cells are expected row by
  // row, from left to right.
  Cells cutOff;
  for (int y = 91; y <= 99; ++y)
    for (int x = 2; x <= 99; ++x) cutOff.push_back({x, y});
  EXPECT_EQ(found["882 empty cells cann"], cutOff);
}

TEST(DataCheck, ToolListsErrorsBeforeWarningsAndFailsOnlyOnAnError) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  Level level = test::ClosedLevel();
  // A door in the open gives a warning and no error, which must leave the exit code at 0.
  test::Cell(level, 20, 20) = CellDoor;
  test::WriteBytes(dir / "qvntut8.map", test::LevelBytes(level));
  test::ToolRun warned = test::RunTool(QVNTOOL_PATH, {"check", "."}, dir.path());
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_EQ(warned.out,
            "qvntut8.map: cell (20, 20): warning: the door has no walls on two opposite sides; its edges show as gaps\n"
            ".: 0 errors, 1 warning\n");

  test::WriteBytes(dir / "bkg.vga", Flat(10, 10));  // read after the level, listed before its warning
  // Running from a subdirectory with the absolute path shows that findings carry the directory as
  // given, where the run with "." named the bare file.
  fs::create_directory(dir / "sub");
  test::ToolRun failed = test::RunTool(QVNTOOL_PATH, {"check", dir.path()}, dir / "sub");
  EXPECT_EQ(failed.exitCode, 1);
  const std::string d = dir.path().string();
  EXPECT_EQ(failed.out, d + "/bkg.vga: header: error: 10 x 10; the background is 320 x 200, or the screen around the view is left wrong\n" +
                            d + "/qvntut8.map: cell (20, 20): warning: the door has no walls on two opposite sides; its edges show as gaps\n" +
                            d + ": 1 error, 1 warning\n");
  // Findings are the tool's regular output and go to standard output even when it fails. Standard
  // error is kept for the case below, where the check cannot start.
  EXPECT_EQ(failed.err, "");

  test::ToolRun missing = test::RunTool(QVNTOOL_PATH, {"check", "nowhere"}, dir.path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "qvntool: nowhere: no such directory\n");
}

}  // namespace
}  // namespace qvn

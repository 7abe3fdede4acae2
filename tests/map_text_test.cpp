// The text form of levels and qvntool map: round trips, rejections with their
// line and column, and the warnings about unplayable levels.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/child_process.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/art/default_data_set.h"
#include "tools/formats/level_text.h"

namespace qvn {
namespace {

using tool::CompileLevelText;
using tool::LevelTextError;
using tool::LevelToText;

using test::ReadText;
using test::WriteText;

// A valid text: four texture lines, then a closed 100 x 100 grid of code 1.
// Its grid rows are lines 4..103.
std::string ClosedText() { return LevelToText(test::ClosedLevel()); }

// The pieces keep their line feeds, so Join gives back exactly the same text. The text has to end
// in a line feed.
std::vector<std::string> SplitKeepingEnds(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l;
  return text;
}

// Line `n` (1-based) of `text` replaced by `replacement` (which carries its own line feed).
std::string ReplaceLine(const std::string& text, int n, const std::string& replacement) {
  std::vector<std::string> lines = SplitKeepingEnds(text);
  lines[static_cast<size_t>(n) - 1] = replacement;
  return Join(lines);
}

// Line and column count from 1, as in LevelTextError, so a test can use the same pair for the edit
// and for the expected position. The length stays the same, so nothing else moves.
std::string SetChar(std::string text, int line, int column, char c) {
  std::vector<std::string> lines = SplitKeepingEnds(text);
  lines[static_cast<size_t>(line) - 1][static_cast<size_t>(column) - 1] = c;
  return Join(lines);
}

// The source file has to stay in exactly the form LevelToText writes. A comment line added to it
// would still compile, but it would be lost on the way back and the last comparison would fail.
TEST(LevelText, DefaultLevelCompilesAndShowsBackToItsSource) {
  std::string source = ReadText(std::filesystem::path(QVN_SOURCE_DIR) / "data/levels/default.txt");
  // The tool carries the text it was built from.
  EXPECT_EQ(tool::DefaultLevelText(), source);
  tool::CompiledLevel compiled = CompileLevelText(source, "default.txt");
  EXPECT_TRUE(compiled.warnings.empty());
  EXPECT_EQ(LevelToText(compiled.level), source);
}

TEST(LevelText, GridIsDrawnWithXToTheRightAndYDownward) {
  LevelMapRecord level = test::ClosedLevel();
  // Each cell has different x and y and its own code, so swapped axes would put the digits in the
  // wrong places.
  test::Cell(level, 7, 3) = 5;
  test::Cell(level, 20, 6) = 8;
  test::Cell(level, 2, 99) = 4;
  std::string text = LevelToText(level);
  std::vector<std::string> lines = SplitKeepingEnds(text);
  // Four texture lines, then the grid line and its 100 rows. This is an ASSERT because the checks
  // below index into the lines.
  ASSERT_EQ(lines.size(), 4u + 101u);
  EXPECT_EQ(lines[0], "texture 1 wall1.vga\n");
  EXPECT_EQ(lines[3], "texture 4 wall4.vga\n");
  EXPECT_EQ(lines[4], "grid\n");
  // Row y is line 5 + y; cell x is its column x.
  EXPECT_EQ(lines[5 + 3 - 1][7 - 1], '5');
  EXPECT_EQ(lines[5 + 6 - 1][20 - 1], '8');
  EXPECT_EQ(lines[5 + 99 - 1][2 - 1], '4');
  // A row without changes: wall, 98 empty cells, wall.
  EXPECT_EQ(lines[5 + 50 - 1], "1" + std::string(98, '.') + "1\n");
  EXPECT_EQ(tool::GridLineOf(level, 6), 5 + 6);
}

TEST(LevelText, EveryCodeAndAwkwardNamesRoundTrip) {
  LevelMapRecord level;
  // The round trip is compared with memcmp over the whole record, so bytes that no name fills need
  // a known value too.
  std::memset(&level, 0, sizeof level);
  // As x grows, 7x modulo 9 runs through all nine remainders, so each row holds every code from 0
  // to 8. Cell (1, 1) gets 10 % 9 = 1 and cell (2, 1) gets 17 % 9 = 8.
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y) test::Cell(level, x, y) = static_cast<uint8_t>((x * 7 + y * 3) % 9);
  // The names cover bytes that need escapes, the longest length, outer spaces, an empty entry and
  // a single letter. The last is the four characters \x41, which must not come back as the letter
  // A.
  const std::string names[] = {"plain.vga", std::string("a\\b\x01\x7f\xff c", 8), std::string(255, 'n'),
                               " lead and trail ", "", "x", "\\x41"};
  for (int e = 0; e < 7; ++e) SetTextureName(level, e + 1, names[e]);
  std::string text = LevelToText(level);
  // The backslash is doubled and the bytes 01, 7F and FF become hex escapes, while the space stays
  // as it is.
  EXPECT_NE(text.find("texture 2 a\\\\b\\x01\\x7F\\xFF c\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_EQ(text.find("texture 5"), std::string::npos);  // an empty entry has no line
  tool::CompiledLevel back = CompileLevelText(text, "t.txt");
  // The empty entry 5 leaves a gap in the numbering, so this also shows that entries 6 and 7
  // return to their own places.
  EXPECT_EQ(std::memcmp(&back.level, &level, sizeof level), 0);
  EXPECT_EQ(LevelToText(back.level), text);
  // A name typed on its own, as an editor takes it, reads as in a level text.
  for (const std::string& name : names) EXPECT_EQ(tool::UnescapeTextureName(tool::EscapeTextureName(name), "n"), name);
}

TEST(LevelText, ANameTypedOnItsOwnIsRefusedAsALevelTextRefusesIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"tab\there", "texture 2:1:4: tab in a texture name; write it as \\xHH"},
      {"caf\xC3\xA9.vga", "texture 2:1:4: byte 0xC3 in a texture name; write it as \\xHH"},
      {"wall\\x4", "texture 2:1:5: '\\' in a texture name starts \\\\ or \\xHH (two hex digits)"},
      {std::string(256, 'n'), "texture 2:1:1: texture name of 256 bytes; at most 255 fit"},
  };
  for (const auto& [typed, message] : cases) {
    try {
      tool::UnescapeTextureName(typed, "texture 2");
      ADD_FAILURE() << "accepted " << typed;
    } catch (const tool::LevelTextError& e) {
      // The whole message is compared here, so a change of wording in the tool has to be made in
      // the table too.
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

// The position a broken text must be reported at, counted from 1, and a part of the message that
// must appear there.
struct Rejection {
  const char* what;
  std::string text;
  int line, column;
  const char* message;
};

TEST(LevelText, RejectsWithLineAndColumn) {
  const std::string good = ClosedText();
  const int row1 = 6;  // line of grid row y = 1 after four texture lines and "grid"
  std::string tooFewRows = good.substr(0, good.size() - 101);  // without row 100
  const char* const loneReturn = "a carriage return that is not followed by a line feed; lines end with a "
                                 "line feed, or a carriage return and a line feed";
  // A fault is placed at the first character that is wrong or lacking. A row of 99 cells is
  // reported at column 100, just past its end, and one of 101 cells at column 101, its first extra
  // cell. In the name case, "texture 1 brick.vga" takes 19 columns, so the carriage return is at
  // column 20.
  const Rejection cases[] = {
      {"row too short", ReplaceLine(good, row1 + 9, "1" + std::string(97, '.') + "1\n"), row1 + 9, 100,
       "row of 99 cells; rows have 100"},
      {"row too long", ReplaceLine(good, row1 + 9, "1" + std::string(99, '.') + "1\n"), row1 + 9, 101,
       "row of 101 cells; rows have 100"},
      {"too few rows", tooFewRows, row1 + 99, 1, "the grid has 99 rows; it needs 100"},
      {"too many rows", good + std::string(100, '1') + "\n", row1 + 100, 1, "more than 100 grid rows"},
      {"unknown character", SetChar(good, row1 + 19, 10, 'x'), row1 + 19, 10, "unknown character 'x'"},
      {"unknown byte", SetChar(good, row1 + 40, 55, '\xC3'), row1 + 40, 55, "unknown byte 0xC3"},
      {"code above 8", SetChar(good, row1 + 4, 33, '9'), row1 + 4, 33, "cell code 9 is above 8"},
      {"zero for empty", SetChar(good, row1 + 4, 34, '0'), row1 + 4, 34, "cell code 0 is written '.'"},
      // A carriage return that ends no line, in each part of a level, with the one advice.
      {"lone return after a row", ReplaceLine(good, row1 + 2, "1" + std::string(98, '.') + "1\r\r\n"), row1 + 2, 101,
       loneReturn},
      {"lone return in a row", SetChar(good, row1 + 7, 30, '\r'), row1 + 7, 30, loneReturn},
      {"lone return in a name", ReplaceLine(good, 1, "texture 1 brick.vga\rtexture 2 stone.vga\n"), 1, 20,
       loneReturn},
      {"lone returns for line ends", ReplaceLine(good, 5, "grid\r"), 5, 5, loneReturn},
      {"unknown header line", ReplaceLine(good, 2, "wall 2 x.vga\n"), 2, 1, "expected 'texture N NAME' or 'grid'"},
      {"entry out of range", ReplaceLine(good, 4, "texture 8 x.vga\n"), 4, 9, "entry number 1 to 7"},
      {"entries out of order", ReplaceLine(good, 2, "texture 1 y.vga\n"), 2, 9, "texture 1 after texture 1"},
      {"empty name", ReplaceLine(good, 3, "texture 3 \n"), 3, 11, "empty texture name"},
      {"name too long", ReplaceLine(good, 1, "texture 1 " + std::string(256, 'n') + "\n"), 1, 11,
       "256 bytes; at most 255"},
      {"bad escape", ReplaceLine(good, 1, "texture 1 ab\\q\n"), 1, 13, "'\\' in a texture name"},
      {"no grid", good.substr(0, good.find("grid\n")), 5, 1, "end of file in the header"},
      {"empty file", "", 1, 1, "empty file"},
  };
  for (const Rejection& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      CompileLevelText(c.text, "lvl.txt");
      // This records a failure without leaving the function, so the remaining cases still run;
      // FAIL would return at the first one.
      ADD_FAILURE() << "accepted";
    } catch (const LevelTextError& e) {
      EXPECT_EQ(e.line, c.line);
      EXPECT_EQ(e.column, c.column);
      std::string prefix = "lvl.txt:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
      // Searching backwards from position 0 can match only at the start, so the message has to
      // begin with file, line and column.
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(LevelText, WarnsAboutAnOpenBorderAndAFilledStartCell) {
  LevelMapRecord level = test::ClosedLevel();
  // The closed level gives no warnings, so the two expected below come from the edits alone.
  tool::CompiledLevel clean = CompileLevelText(LevelToText(level), "a.txt");
  EXPECT_TRUE(clean.warnings.empty());

  test::Cell(level, 40, 1) = 0;
  test::Cell(level, 100, 70) = 0;
  test::Cell(level, 7, 6) = 3;
  tool::CompiledLevel warned = CompileLevelText(LevelToText(level), "a.txt");
  ASSERT_EQ(warned.warnings.size(), 2u);
  // The first empty border cell in reading order, and how many there are.
  EXPECT_EQ(warned.warnings[0].line, 6);
  EXPECT_EQ(warned.warnings[0].column, 40);
  EXPECT_NE(warned.warnings[0].message.find("border is open (2 empty border cells)"), std::string::npos);
  EXPECT_EQ(warned.warnings[1].line, 5 + 6);
  EXPECT_EQ(warned.warnings[1].column, 7);
  EXPECT_NE(warned.warnings[1].message.find("start cell (7, 6)"), std::string::npos);
  // Still a level: the cells are as written.
  EXPECT_EQ(warned.level.Cells[40 - 1][0], 0);
  // Cells is indexed by x first and from 0, while the text has y as its line and x as its column.
  EXPECT_EQ(warned.level.Cells[7 - 1][6 - 1], 3);
}

TEST(LevelText, CommentLinesAreSkippedAndKeepTheLineNumbers) {
  const std::string plain = ClosedText();
  // The comments go in from the back to the front, so that no insertion shifts a place still to be
  // used. Index 105 is the end of the text, 55 lies between grid rows 50 and 51, and 2 between the
  // second and third texture lines.
  std::vector<std::string> lines = SplitKeepingEnds(plain);
  // Before the header, between header lines, inside the grid and after it.
  lines.insert(lines.begin() + 105, "# the end\n");
  lines.insert(lines.begin() + 55, "#\n");
  // Read as a header line this would be refused, since entry numbers stop at 7.
  lines.insert(lines.begin() + 2, "# texture 9 is not a header line\n");
  lines.insert(lines.begin(), "# my level\n");
  const std::string commented = Join(lines);
  tool::CompiledLevel compiled = CompileLevelText(commented, "c.txt");
  const LevelMapRecord uncommented = CompileLevelText(plain, "p.txt").level;
  // The comments must leave no trace in the level, neither in the names nor in the cells.
  EXPECT_EQ(std::memcmp(&compiled.level, &uncommented, sizeof compiled.level), 0);
  EXPECT_TRUE(compiled.warnings.empty());
  EXPECT_EQ(LevelToText(compiled.level), plain);

  // Grid row 60 is line 4 + 1 + 60 of the plain text, three lines further down here.
  try {
    CompileLevelText(SetChar(commented, 65 + 3, 4, 'z'), "c.txt");
    FAIL() << "accepted";
  } catch (const LevelTextError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("c.txt:68:4: unknown character 'z'", 0), 0u) << e.what();
  }
  // Only a '#' in the first column starts a comment.
  EXPECT_THROW(CompileLevelText(ReplaceLine(plain, 10, " # not a comment\n"), "c.txt"), LevelTextError);
  // A comment as the last line needs no line feed either.
  const LevelMapRecord ending = CompileLevelText(plain + "# last", "c.txt").level;
  EXPECT_EQ(std::memcmp(&ending, &uncommented, sizeof uncommented), 0);
}

// As other systems' editors save it: carriage return and line feed, and no
// line end after the last line. The level is the same bytes.
TEST(LevelText, AcceptsCarriageReturnLineEndsAndNoFinalLineFeed) {
  const std::string plain(tool::DefaultLevelText());
  std::string crlf;
  for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const LevelMapRecord expected = CompileLevelText(plain, "p.txt").level;
  // CRLF throughout, the same without its last two bytes, and plain line feeds without the last
  // one.
  for (const std::string& text : {crlf, crlf.substr(0, crlf.size() - 2), plain.substr(0, plain.size() - 1)}) {
    const tool::CompiledLevel compiled = CompileLevelText(text, "w.txt");
    EXPECT_EQ(std::memcmp(&compiled.level, &expected, sizeof expected), 0);
    EXPECT_TRUE(compiled.warnings.empty());
  }
  // Faults keep their lines and columns in a CRLF file.
  try {
    // The lines are split at line feeds, so each CRLF stays in one piece and counts as a single
    // line end.
    CompileLevelText(SetChar(crlf, 10, 3, '?'), "w.txt");
    FAIL() << "accepted";
  } catch (const LevelTextError& e) {
    EXPECT_EQ(e.line, 10);
    EXPECT_EQ(e.column, 3);
  }
}

TEST(LevelText, ATextureNameEndingInASpaceIsWarnedAbout) {
  const std::string text = ReplaceLine(ClosedText(), 2, "texture 2 stone.vga \n");
  tool::CompiledLevel compiled = CompileLevelText(text, "t.txt");
  ASSERT_EQ(compiled.warnings.size(), 1u);
  EXPECT_EQ(compiled.warnings[0].line, 2);
  // "texture 2 stone.vga" fills 19 columns; the warning points at the space after it.
  EXPECT_EQ(compiled.warnings[0].column, 20);
  EXPECT_NE(compiled.warnings[0].message.find("ends in a space"), std::string::npos);
  // The space stays part of the name: the file it names is "stone.vga ".
  EXPECT_EQ(TextureName(compiled.level, 2), "stone.vga ");
  // A space inside the name gives no warning.
  EXPECT_TRUE(CompileLevelText(ReplaceLine(ClosedText(), 2, "texture 2 a b.vga\n"), "t.txt").warnings.empty());
}

TEST(MapTool, CompileThenShowGivesTheSourceBack) {
  test::TempDir dir;
  std::filesystem::path source = std::filesystem::path(QVN_SOURCE_DIR) / "data/levels/default.txt";
  // Relative names are taken from the temporary directory, which is where the test then looks for
  // the output.
  test::ToolRun compile = test::RunTool(QVNTOOL_PATH, {"map", "compile", source.string(), "-o", "l.map"}, dir.path());
  ASSERT_EQ(compile.exitCode, 0) << compile.err;
  // Warnings go to the error stream even when the tool succeeds, so an empty one shows that the
  // default level gives none.
  EXPECT_EQ(compile.err, "");
  EXPECT_EQ(test::ReadBytes(dir / "l.map").size(), static_cast<size_t>(LevelFileSize));
  test::ToolRun show = test::RunTool(QVNTOOL_PATH, {"map", "show", "l.map"}, dir.path());
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_EQ(show.out, ReadText(source));
  // With -o the text goes to a file, and it must be the same as on standard output.
  test::ToolRun toFile = test::RunTool(QVNTOOL_PATH, {"map", "show", "l.map", "-o", "back.txt"}, dir.path());
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(ReadText(dir / "back.txt"), ReadText(source));
}

TEST(MapTool, ReportsFaultsAndWarningsWithFileLineAndColumn) {
  test::TempDir dir;
  WriteText(dir / "bad.txt", SetChar(ClosedText(), 6 + 19, 10, '?'));
  test::ToolRun bad = test::RunTool(QVNTOOL_PATH, {"map", "compile", "bad.txt", "-o", "bad.map"}, dir.path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err.rfind("qvntool: bad.txt:25:10: unknown character '?'", 0), 0u) << bad.err;
  // A text that is refused must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.map"));

  LevelMapRecord open = test::ClosedLevel();
  test::Cell(open, 1, 50) = 0;
  WriteText(dir / "open.txt", LevelToText(open));
  test::ToolRun warned = test::RunTool(QVNTOOL_PATH, {"map", "compile", "open.txt", "-o", "open.map"}, dir.path());
  EXPECT_EQ(warned.exitCode, 0) << warned.err;
  EXPECT_EQ(warned.err.rfind("qvntool: open.txt:55:1: warning: the border is open", 0), 0u) << warned.err;
  test::Bytes written = test::ReadBytes(dir / "open.map");
  EXPECT_EQ(written, test::LevelBytes(open));
}

TEST(MapTool, ShowRejectsWhatIsNotALevelFile) {
  test::TempDir dir;
  LevelMapRecord level = test::ClosedLevel();
  // A binary level has no lines to point at, so the message names the cell by x and y instead.
  test::Cell(level, 12, 34) = 9;
  test::WriteBytes(dir / "nine.map", test::LevelBytes(level));
  test::ToolRun nine = test::RunTool(QVNTOOL_PATH, {"map", "show", "nine.map"}, dir.path());
  EXPECT_EQ(nine.exitCode, 1);
  EXPECT_NE(nine.err.find("nine.map: cell (12, 34) holds code 9"), std::string::npos) << nine.err;

  test::Bytes shortFile = test::LevelBytes(test::ClosedLevel());
  // One byte less than a level needs; the message gives both sizes.
  shortFile.resize(LevelFileSize - 1);
  test::WriteBytes(dir / "short.map", shortFile);
  test::ToolRun cut = test::RunTool(QVNTOOL_PATH, {"map", "show", "short.map"}, dir.path());
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_NE(cut.err.find("short.map: 11791 bytes; a level file has 11792"), std::string::npos) << cut.err;

  test::ToolRun missing = test::RunTool(QVNTOOL_PATH, {"map", "show", "none.map"}, dir.path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("none.map: cannot open"), std::string::npos) << missing.err;

  // The -o option is left out. There is no x.txt here either, yet the exit code must be 2, for
  // wrong usage, and not the 1 of an input that cannot be read.
  test::ToolRun usage = test::RunTool(QVNTOOL_PATH, {"map", "compile", "x.txt"}, dir.path());
  EXPECT_EQ(usage.exitCode, 2);
}

}  // namespace
}  // namespace qvn

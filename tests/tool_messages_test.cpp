// Every failure of qvntool is one line, "qvntool: FILE: what is wrong", in
// the tool's own words rather than a library's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/program_usage.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/art/art.h"
#include "tools/formats/level_text.h"
#include "text/escaped.h"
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
  // The first half keeps the PNG signature, so the file is recognised as a PNG and fails for being
  // cut short, unlike text.png.
  test::WriteBytes(d / "cut.png", test::Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
  test::Bytes damaged = png;
  // The signature takes bytes 0 to 7, the chunk's length and type 8 to 15, and the width 16 to 19,
  // so byte 20 is the top byte of the height. The flip turns 30 into 0x4000001e, and the case
  // expects the complaint to be about the checksum, not about that size.
  damaged[20] ^= 0x40;  // inside the header chunk, so its checksum fails
  test::WriteBytes(d / "crc.png", damaged);
  test::WriteBytes(d / "text.png", test::Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
  // One byte short of a level, so only the length can be at fault: 11791 against 11792.
  test::WriteBytes(d / "short.map", test::Bytes(LevelFileSize - 1, 0));
  test::WriteBytes(d / "afile", test::Bytes{1, 2});
  std::string bad = tool::LevelToText(test::ClosedLevel());
  // The 5 skips "grid" and its line feed. Each row is 100 cells and a line feed, 101 bytes, so 101
  // * 3 + 4 is the fifth cell of the fourth row. The message counts lines from the top of the file
  // and columns from 1, hence 9:5.
  bad[bad.find("grid\n") + 5 + 101 * 3 + 4] = '?';
  test::WriteBytes(d / "bad.txt", test::Bytes(bad.begin(), bad.end()));
  fs::create_directory(d / "sub");

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string line;  // all of standard error but the line feed
  };
  // Exit code 1 is a failure over a file, 2 a wrong command line. Two cases have two faults and
  // fix which is reported: afile is refused before the missing nodir is noticed, and the missing
  // -o before bad.txt is read.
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
    // The cases share one directory, so this is checked after each run, where the trace still
    // tells which case left the output.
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
  // A picture is warned of when either side is under 128: 320 x 100 fails on its height, 127 x 300
  // on its width by one. 128 x 128 is the smallest that passes, and 200 x 150 passes though it is
  // neither a texture's size nor a background's.
  const Case cases[] = {{64, 64, true}, {320, 100, true}, {127, 300, true},   {128, 128, false},
                        {320, 200, false}, {200, 150, false}, {500, 400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    tool::WritePng(dir / "in.png", tool::RgbImage{c.width, c.height,
                                                  std::vector<uint8_t>(static_cast<size_t>(c.width) * c.height * 3, 90)});
    test::ToolRun run =
        test::RunTool(QVNTOOL_PATH, {"picture", "import", "in.png", "--palette", "p.pal", "-o", "o.vga"}, dir.path());
    // The warning does not fail the run: the exit code is 0 and the picture is written either way.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string warning = "qvntool: in.png: warning: " + std::to_string(c.width) + " x " +
                                std::to_string(c.height) +
                                " is smaller than a texture (128 x 128) and is not a background (320 x 200)\n";
    EXPECT_EQ(run.err, c.warned ? warning : "");
    // A picture is 4 bytes of header and one byte a pixel, so 64 x 64 makes 4100. No two
    // neighbouring cases have the same size, so an o.vga left by the case before would not pass.
    EXPECT_EQ(test::ReadBytes(dir / "o.vga").size(), 4u + static_cast<size_t>(c.width) * c.height);
  }
}

// Bytes from files and arguments reach a message escaped: the message stays
// one line, sends the terminal no control sequence, and keeps its words.
TEST(ToolMessages, BytesFromFilesAndArgumentsAreShownEscapedOnOneLine) {
  test::TempDir dir;
  const fs::path d = dir.path();
  LevelMapRecord level = test::ClosedLevel();
  // The line feed goes into the level itself, so it reaches the messages through a file's contents
  // and not through an argument.
  SetTextureName(level, 2, "wall\n2.vga");
  test::WriteDataSet(d, level);
  // The text is a std::string rather than a C string, so bytes after a NUL are written too.
  auto script = [&](const std::string& name, const std::string& text) {
    test::WriteBytes(d / name, test::Bytes(text.begin(), text.end()));
  };
  script("clear.keys", "1 72\n2 \x1b[2J\n");
  // The explicit length is needed: built from the literal alone, the string would end at the NUL
  // after "a".
  script("nul.keys", std::string("1 a\0b 1\n", 9));
  // Over a million digits. The message keeps the first 28 and the last 29 with "..." between them,
  // 60 characters in all.
  script("huge.keys", "1 " + std::string(1 << 20, '7') + "\n");
  script("frame.keys", "\xff\xfe 1\n");
  // ESC ]0; up to BEL sets the title of many terminals. The literal is split before "b" because a
  // hex escape takes every hex digit that follows, and "\x07b" would be read as one character.
  const std::string hostile = "a\x1b]0;owned\x07" "b";

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  // The doubled backslashes stand for the visible text \x1b, not for the byte. The play case
  // without a script is the one whose report has more than the error line: the hint follows it,
  // taken from MissingDataHint so that its wording is not repeated here.
  const Case cases[] = {
      {{"play", "--headless", "--demo", "clear.keys"}, 1,
       "qvntool: clear.keys:2: scan code '\\x1b[2J' is not a decimal from 0 to 255"},
      {{"play", "--headless", "--demo", "nul.keys"}, 1,
       "qvntool: nul.keys:1: scan code 'a\\x00b' is not a decimal from 0 to 255"},
      {{"play", "--headless", "--demo", "huge.keys"}, 1,
       "qvntool: huge.keys:1: scan code '" + std::string(28, '7') + "..." + std::string(29, '7') +
           "' is not a decimal from 0 to 255"},
      {{"play", "--headless", "--demo", "frame.keys"}, 1,
       "qvntool: frame.keys:1: frame number '\\xff\\xfe' is not a decimal from 0 to 2147483647"},
      {{"play", "--headless", "--demo", hostile}, 1,
       "qvntool: a\\x1b]0;owned\\x07b: cannot open key script: no such file or directory"},
      // A texture name from the level, in the program's own report.
      {{"play", "--headless"}, 2, "Runtime error 2: wall\\x0a2.vga: file not found\n" +
                                      MissingDataHint(d)},
      {{"map", "show", hostile}, 1, "qvntool: a\\x1b]0;owned\\x07b: cannot open: no such file or directory"},
      {{"map", "show", "qvntut8.map", "-o", hostile + "/x"}, 1,
       "qvntool: a\\x1b]0;owned\\x07b/x: cannot write: no such file or directory"},
      {{"picture", "import", hostile, "--palette", "qvntut8.pal", "-o", "o.vga"}, 1,
       "qvntool: a\\x1b]0;owned\\x07b: cannot open: no such file or directory"},
      {{"check", hostile}, 1, "qvntool: a\\x1b]0;owned\\x07b: no such directory"},
      {{"map", hostile}, 2,
       "qvntool: map: unknown map command 'a\\x1b]0;owned\\x07b'; usage: qvntool map compile TEXT -o MAP | map "
       "show MAP [-o TEXT] | map render MAP -o FILE.png [--data DIR]"},
      {{hostile}, 2,
       "qvntool: unknown command 'a\\x1b]0;owned\\x07b'; usage: qvntool COMMAND [ARGS], commands in qvntool --help"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The trace is escaped as well, or a failing case would send these bytes to the terminal of
    // whoever runs the test.
    for (const std::string& a : c.args) shown += " " + OneLine(a);
    SCOPED_TRACE(shown);
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, c.args, d);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err + "\n");
  }
  // The data set check names the file it cannot find the same way.
  test::ToolRun check = test::RunTool(QVNTOOL_PATH, {"check"}, d);
  // The check reports its findings on standard output, so this looks in out and not in err.
  EXPECT_NE(check.out.find("wall\\x0a2.vga: error: "), std::string::npos) << check.out;
  // An unescaped name would break after "wall" and leave a line starting with "2.vga".
  EXPECT_EQ(check.out.find('\n' + std::string("2.vga")), std::string::npos) << check.out;
}

// A file that is there but cannot be read is not called missing: the
// reason is the system's, the exit code stays the program's.
TEST(ToolMessages, AFileThatCannotBeOpenedNamesTheRealReason) {
  test::TempDir dir;
  const fs::path d = dir.path();
  test::WriteDataSet(d);
  fs::remove(d / "qvntut8.pal");
  // A directory under the palette's name exists but cannot be read as a file, which holds for root
  // too, so this part needs no change of user.
  fs::create_directory(d / "qvntut8.pal");
  test::ToolRun directory = test::RunTool(QVNTOOL_PATH, {"play", "--headless"}, d);
  EXPECT_EQ(directory.exitCode, 2);
  EXPECT_EQ(directory.err, "Runtime error 2: qvntut8.pal: is a directory\n");
  // The directory has to go first: WriteDataSet writes a regular file under this name.
  fs::remove(d / "qvntut8.pal");
  test::WriteDataSet(d);

  // Permissions count only for a user other than root.
  chmod(d.c_str(), 0755);
  chmod((d / "qvntut8.map").c_str(), 0);
  // A valid script line, frame 1 and scan code 1, so that only the permissions can make the run
  // fail.
  test::WriteBytes(d / "keys.txt", {'1', ' ', '1', '\n'});
  chmod((d / "keys.txt").c_str(), 0);
  // Root reads a file of mode 0 anyway, so for root the probe says nothing and the runs below rely
  // on asNobody. If another user can still read it, the system does not enforce the mode and the
  // messages could not appear.
  if (geteuid() != 0 && access((d / "qvntut8.map").c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not count here";
  const test::RunOptions nobody{.asNobody = true};
  test::ToolRun level = test::RunTool(QVNTOOL_PATH, {"play", "--headless"}, d, nobody);
  EXPECT_EQ(level.exitCode, 2);
  EXPECT_EQ(level.err, "Runtime error 2: qvntut8.map: permission denied\n");
  // The same unreadable level, but render is a tool of its own: exit code 1 and the qvntool
  // prefix, where play gives the program's exit code 2 and "Runtime error 2".
  test::ToolRun render = test::RunTool(QVNTOOL_PATH, {"render", "--at", "416,352,0", "-o", "o.png"}, d, nobody);
  EXPECT_EQ(render.exitCode, 1);
  EXPECT_EQ(render.err, "qvntool: qvntut8.map: permission denied\n");
  // The level is made readable again so that the key script is the only file left that cannot be
  // opened.
  chmod((d / "qvntut8.map").c_str(), 0644);
  test::ToolRun keys = test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--demo", "keys.txt"}, d, nobody);
  EXPECT_EQ(keys.exitCode, 1);
  EXPECT_EQ(keys.err, "qvntool: keys.txt: cannot open key script: permission denied\n");
}

}  // namespace
}  // namespace qvn

// cmake --install: both programs, the default data set under share/qvntut8
// and a man page for each, in the usual form, naming every command.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/assets.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

// The first word of each `.B`/`.BI` line, quotes and escapes dropped: what a man page sets in bold.
std::vector<std::string> BoldWords(const std::string& page) {
  std::vector<std::string> words;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".B ", 0) != 0 && line.rfind(".BI ", 0) != 0) continue;
    std::string word;
    for (char c : line.substr(line.find(' ') + 1)) {
      if (c == '"') continue;
      if (c == ' ' || c == '\\') break;
      word += c;
    }
    words.push_back(word);
  }
  return words;
}

TEST(Install, PutsTheProgramsTheDataSetAndTheManPagesUnderThePrefix) {
  test::TempDir prefix;
  test::ToolRun install =
      test::RunTool(QVN_CMAKE_COMMAND, {"--install", QVN_BINARY_DIR, "--prefix", prefix.path().string()}, prefix.path());
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  std::vector<std::string> expected = {"bin/qvntool", "share/man/man1/qvntool.1"};
#ifdef QVNTUT8_PATH
  expected.insert(expected.end(), {"bin/qvntut8", "share/man/man6/qvntut8.6"});
#endif
  for (const std::string& f : expected) EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
  for (const tool::DataFile& f : tool::DefaultDataSet())
    EXPECT_EQ(test::ReadBytes(prefix / "share/qvntut8" / f.name), f.bytes) << f.name;

  // The installed tool finds the installed data set sound.
  const fs::path data = prefix / "share/qvntut8";
  test::ToolRun check = test::RunTool((prefix / "bin/qvntool").string(), {"check", data.string()}, prefix.path());
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_EQ(check.out, data.string() + ": 0 errors, 0 warnings\n");
}

TEST(ManPages, HaveTheUsualSectionsAndRenderWithoutWarnings) {
  const fs::path man = fs::path(QVN_SOURCE_DIR) / "man";
  for (const char* page : {"qvntut8.6", "qvntool.1"}) {
    SCOPED_TRACE(page);
    const std::string text = test::ReadText(man / page);
    size_t last = 0;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES", "EXIT STATUS", "EXAMPLES"}) {
      const size_t at = text.find(std::string("\n.SH ") + section + "\n");
      EXPECT_NE(at, std::string::npos) << section;
      if (at != std::string::npos) {
        EXPECT_GT(at, last) << section << " out of order";
        last = at;
      }
    }
    if (!fs::exists("/usr/bin/groff")) continue;
    test::ToolRun groff = test::RunTool("/usr/bin/groff", {"-man", "-ww", "-z", "-Tutf8", (man / page).string()}, man);
    EXPECT_EQ(groff.exitCode, 0);
    EXPECT_EQ(groff.err, "");
  }
}

TEST(ManPages, QvntoolsPageDescribesEveryCommand) {
  test::ToolRun help = test::RunTool(QVNTOOL_PATH, {"--help"}, QVN_BINARY_DIR);
  ASSERT_EQ(help.exitCode, 0);
  std::vector<std::string> commands;
  std::istringstream in(help.out.substr(help.out.find("commands:")));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0) commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  ASSERT_GE(commands.size(), 8u) << help.out;
  const std::string page = test::ReadText(fs::path(QVN_SOURCE_DIR) / "man/qvntool.1");
  const size_t start = page.find("\n.SH COMMANDS\n");
  ASSERT_NE(start, std::string::npos);
  const std::vector<std::string> bold = BoldWords(page.substr(start, page.find("\n.SH ", start + 1) - start));
  for (const std::string& command : commands)
    EXPECT_NE(std::find(bold.begin(), bold.end(), command), bold.end()) << command << " is not in qvntool.1";
}

TEST(Readme, ALevelOfYourOwnLeavesTheWorkTreeClean) {
  // The README's level of your own lives in mydata/ at the top of the source.
  const fs::path source = QVN_SOURCE_DIR;
  if (!fs::exists("/usr/bin/git") || !fs::exists(source / ".git")) GTEST_SKIP() << "not a git work tree";
  for (const char* file : {"mydata/qvntut8.map", "mydata/mylevel.txt", "mydata/mywall.vga"}) {
    test::ToolRun ignored = test::RunTool("/usr/bin/git", {"check-ignore", "-q", "--no-index", file}, source);
    EXPECT_EQ(ignored.exitCode, 0) << file << ": " << ignored.err;
  }
  // Nothing else of the tree is ignored by that.
  EXPECT_NE(test::RunTool("/usr/bin/git", {"check-ignore", "-q", "--no-index", "tools/mylevel.txt"}, source).exitCode, 0);
  const std::string readme = test::ReadText(source / "README.md");
  for (const char* step : {"qvntool assets mydata", "-o mydata/mylevel.txt", "map compile mydata/mylevel.txt -o mydata/qvntut8.map"})
    EXPECT_NE(readme.find(step), std::string::npos) << step;
}

}  // namespace
}  // namespace qvn

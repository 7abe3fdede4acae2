// cmake --install and make package: both programs, the default data set
// under share/qvntut8, a man page for each (in the usual form, naming every
// command), and the menu entry with its icons.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/play_run.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/text_pattern.h"
#include "tools/art/default_data_set.h"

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

// What an installation under `prefix` holds.
void ExpectInstalled(const fs::path& prefix) {
  std::vector<std::string> expected = {"bin/qvntool", "share/man/man1/qvntool.1.gz",
                                       "share/doc/qvntut8/copyright"};
#ifdef QVNTUT8_PATH
  expected.insert(expected.end(), {"bin/qvntut8", "share/man/man6/qvntut8.6.gz",
                                   "share/applications/qvntut8.desktop"});
  for (int size : {16, 32, 48, 64, 128, 256})
    expected.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                       "/apps/qvntut8.png");
#endif
  for (const std::string& f : expected) EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
  for (const tool::DataFile& f : tool::DefaultDataSet())
    EXPECT_EQ(test::ReadBytes(prefix / "share/qvntut8" / f.name), f.bytes) << f.name;
}

TEST(Install, PutsTheProgramsTheDataSetAndTheManPagesUnderThePrefix) {
  test::TempDir prefix;
  test::ToolRun install =
      test::RunTool(QVN_CMAKE_COMMAND, {"--install", QVN_BINARY_DIR, "--prefix", prefix.path().string()}, prefix.path());
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  ExpectInstalled(prefix.path());

  // The installed tool finds the installed data set sound.
  const fs::path data = prefix / "share/qvntut8";
  test::ToolRun check = test::RunTool((prefix / "bin/qvntool").string(), {"check", data.string()}, prefix.path());
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_EQ(check.out, data.string() + ": 0 errors, 0 warnings\n");
}

// The package, unpacked into a scratch root as dpkg would install it: its
// qvntool plays from an empty directory with the data set installed beside it,
// frame for frame as the build's own qvntool plays the build's data set.
TEST(Package, HoldsProgramsThatPlayFromAnyDirectoryWithTheInstalledData) {
  for (const char* needed : {"/usr/bin/dpkg-deb", "/usr/bin/dpkg-shlibdeps"})
    if (!fs::exists(needed)) GTEST_SKIP() << needed << " missing (scripts/setup package)";
  test::TempDir work;
  const fs::path out = work / "out", root = work / "root", empty = work / "empty";
  test::ToolRun pack = test::RunTool(
      QVN_CPACK_COMMAND, {"-G", "DEB", "--config", QVN_BINARY_DIR "/CPackConfig.cmake", "-B", out.string()}, work.path());
  ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
  fs::path deb;
  for (const fs::directory_entry& e : fs::directory_iterator(out))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << pack.out;
  EXPECT_EQ(deb.filename().string().rfind("qvntut8_", 0), 0u) << deb;

  // Its dependencies are those of the programs it holds, found by dpkg-shlibdeps.
  test::ToolRun depends = test::RunTool("/usr/bin/dpkg-deb", {"-f", deb.string(), "Depends"}, work.path());
  EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libpng"), std::string::npos) << depends.out;
#ifdef QVNTUT8_PATH
  EXPECT_NE(depends.out.find("libsdl2"), std::string::npos) << depends.out;
#endif

  ASSERT_EQ(test::RunTool("/usr/bin/dpkg-deb", {"-x", deb.string(), root.string()}, work.path()).exitCode, 0);
  ExpectInstalled(root / "usr");

  const std::string keys = "1 72\n20 75\n30 203\n35 57\n60 200\n70 1\n";
  fs::create_directories(empty);
  {
    std::ofstream(work / "walk.keys") << keys;
  }
  const std::vector<std::string> play = {"play", "--headless", "--demo", (work / "walk.keys").string(), "--trace"};
  std::vector<std::string> installedArgs = play, builtArgs = play;
  installedArgs.push_back((work / "installed.trace").string());
  builtArgs.insert(builtArgs.end(), {(work / "built.trace").string(), "--data", QVN_BINARY_DIR "/data"});
  test::ToolRun installed = test::RunTool((root / "usr/bin/qvntool").string(), installedArgs, empty);
  test::ToolRun built = test::RunTool(QVNTOOL_PATH, builtArgs, empty);
  EXPECT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  // The same frames; the rate printed beside them follows the clock.
  EXPECT_EQ(test::ReadStatistics(installed.out).frames, test::ReadStatistics(built.out).frames);
  EXPECT_GT(test::ReadStatistics(installed.out).frames, 0) << installed.out;
  EXPECT_EQ(test::ReadText(work / "installed.trace"), test::ReadText(work / "built.trace"));
  EXPECT_GT(test::ReadText(work / "installed.trace").size(), 0u);
  EXPECT_TRUE(fs::is_empty(empty)) << "play wrote into the directory it was started in";

  // The tools that draw find the installed data set as play does: a frame
  // rendered from an empty directory is the build's frame of its own data set.
  const fs::path drawing = work / "drawing";
  fs::create_directories(drawing);
  test::ToolRun rendered = test::RunTool((root / "usr/bin/qvntool").string(),
                                         {"render", "--at", "416,352,976", "-o", "x.png"}, drawing);
  EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
  test::ToolRun reference = test::RunTool(
      QVNTOOL_PATH, {"render", "--at", "416,352,976", "--data", QVN_BINARY_DIR "/data", "-o", "built.png"}, work.path());
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_TRUE(test::ReadBytes(drawing / "x.png") == test::ReadBytes(work / "built.png"));

  // Debian's own checks find no error in it.
  if (fs::exists("/usr/bin/lintian")) {
    test::ToolRun lintian = test::RunTool("/usr/bin/lintian", {deb.string()}, work.path());
    std::istringstream lines(lintian.out);
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  }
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

// A man page as its reader sees the words: escapes and font changes dropped.
std::string ManText(const std::string& page) {
  std::string text = test::ReplaceAll(page, "\\\\f[BIRP]", "");
  text = test::ReplaceAll(text, "\\\\-", "-");
  return test::ReplaceAll(text, "\"? \"?", " ");
}

// The options a help text describes: the words of one or two dashes that
// begin its indented lines ("  -h, --help", "  --data DIR").
std::vector<std::string> HelpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> m = test::FirstMatch(line, "^  (-[a-z]|--[a-z][a-z-]*)(, (--[a-z][a-z-]*))?");
    if (m.empty()) continue;
    options.push_back(m[1]);
    if (!m[3].empty()) options.push_back(m[3]);
  }
  return options;
}

TEST(ManPages, NameEveryOptionAndEverySetting) {
  const fs::path man = fs::path(QVN_SOURCE_DIR) / "man";
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;  // page, help texts
#ifdef QVNTUT8_PATH
  pages.push_back({"qvntut8.6", {test::RunTool(QVNTUT8_PATH, {"--help"}, QVN_BINARY_DIR).out}});
#endif
  std::vector<std::string> tool;
  for (const std::string& command : test::QvntoolCommands())
    tool.push_back(test::RunTool(QVNTOOL_PATH, {command, "--help"}, QVN_BINARY_DIR).out);
  ASSERT_GE(tool.size(), 10u);
  pages.push_back({"qvntool.1", tool});
  for (const auto& [page, helps] : pages) {
    SCOPED_TRACE(page);
    const std::string text = ManText(test::ReadText(man / page));
    for (const std::string& help : helps) {
      ASSERT_FALSE(help.empty());
      for (const std::string& option : HelpOptions(help))
        EXPECT_NE(text.find(option), std::string::npos) << option << " is not in " << page;
    }
  }
  // The settings, in the page of the program that reads them.
  const std::string settings = ManText(test::ReadText(man / "qvntut8.6"));
  for (const char* setting : {"fps = ", "fullscreen = ", "data = ", "screenshots = ", "key.KEY = ", "pad.KEY = "})
    EXPECT_NE(settings.find(setting), std::string::npos) << setting;
}

TEST(ManPages, QvntoolsPageDescribesEveryCommand) {
  const std::vector<std::string> commands = test::QvntoolCommands();
  ASSERT_GE(commands.size(), 8u);
  const std::string page = test::ReadText(fs::path(QVN_SOURCE_DIR) / "man/qvntool.1");
  const size_t start = page.find("\n.SH COMMANDS\n");
  ASSERT_NE(start, std::string::npos);
  const std::vector<std::string> bold = BoldWords(page.substr(start, page.find("\n.SH ", start + 1) - start));
  for (const std::string& command : commands)
    EXPECT_NE(std::find(bold.begin(), bold.end(), command), bold.end()) << command << " is not in qvntool.1";
}

}  // namespace
}  // namespace qvn

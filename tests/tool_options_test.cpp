// What every qvntool command shares: the commands that read a data set find
// it as the game does and say where they looked when it is not there; each
// answers --help with all of its options; an option may be given once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/program_usage.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/text_pattern.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Each command that reads a data set, in a form that succeeds on one.
const std::vector<Strings>& DataCommands() {
  static const std::vector<Strings> commands = {
      {"render", "--at", "416,352,976", "-o", "x.png"},
      {"explain", "--at", "416,352,976", "-o", "x.png"},
      {"explain", "--trace", "k.txt", "--frame", "1", "-o", "x.png"},
      {"bench", "--frames", "1", "--no-window"},
      {"soak", "--frames", "10"},
      {"check"},
      {"map", "render", "l.map", "-o", "x.png"},
      {"icon", "--size", "16", "-o", "x.png"},
      {"play", "--headless", "--demo", "k.txt"},
  };
  return commands;
}

std::string Shown(const Strings& args) {
  std::string s;
  for (const std::string& a : args) s += " " + a;
  return s;
}

// The last line of `text`, without its line feed.
std::string LastLine(const std::string& text) {
  const size_t end = text.size() && text.back() == '\n' ? text.size() - 1 : text.size();
  const size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos || end == 0 ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// A directory to run a command in: a key script and a level file of its own, no data set.
void WriteInputs(const fs::path& dir) {
  std::ofstream(dir / "k.txt") << "2 1\n";
  test::WriteBytes(dir / "l.map", test::LevelBytes(test::ClosedLevel()));
}

TEST(ToolData, EveryCommandThatReadsADataSetSaysWhereItLookedWhenThereIsNone) {
  test::TempDir dir, other;
  WriteInputs(dir.path());
  for (const Strings& command : DataCommands()) {
    for (const bool named : {false, true}) {
      Strings args = command;
      if (named) args.insert(args.end(), {"--data", other.path().string()});
      SCOPED_TRACE(Shown(args));
      const test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
      EXPECT_NE(run.exitCode, 0);
      EXPECT_EQ(LastLine(run.err), MissingDataHint(named ? other.path() : dir.path())) << run.err;
      EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
  }
}

// A copy of qvntool installed as PREFIX/bin/qvntool with the data set under
// PREFIX/share/qvntut8, run from a directory without one.
TEST(ToolData, EveryCommandFallsBackToTheInstalledDataSet) {
  test::TempDir root;
  for (const char* d : {"bin", "share/qvntut8", "work", "named"}) fs::create_directories(root / d);
  fs::copy_file(QVNTOOL_PATH, root / "bin/qvntool");
  LevelMapRecord level = test::ClosedLevel();
  test::Cell(level, 9, 9) = 3;  // a data set told apart from the named one, in view at angle 203
  test::WriteDataSet(root / "share/qvntut8", level);
  test::WriteDataSet(root / "named");
  WriteInputs(root / "work");
  for (const Strings& command : DataCommands()) {
    SCOPED_TRACE(Shown(command));
    const test::ToolRun run = test::RunTool((root / "bin/qvntool").string(), command, root / "work");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (command[0] == "check") {
      EXPECT_NE(run.out.find((root / "share/qvntut8").string()), std::string::npos) << run.out;
    }
    fs::remove(root / "work/x.png");
  }
  // The installed set is the one drawn, and --data still names another.
  auto render = [&](const Strings& extra) {
    Strings args = {"render", "--at", "416,352,203", "-o", "x.raw"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(test::RunTool((root / "bin/qvntool").string(), args, root / "work").exitCode, 0);
    return test::ReadBytes(root / "work/x.raw");
  };
  EXPECT_TRUE(render({}) == render({"--data", (root / "share/qvntut8").string()}));
  EXPECT_FALSE(render({}) == render({"--data", (root / "named").string()}));
}

// The options a command's usage names: words of one or two dashes and a letter.
std::vector<std::string> UsageOptions(const std::string& usage) {
  std::vector<std::string> options;
  for (const std::vector<std::string>& m : test::AllMatches(usage, "(^|[\\s\\[|(])(--?[a-z][a-z-]*)"))
    if (std::find(options.begin(), options.end(), m[2]) == options.end()) options.push_back(m[2]);
  return options;
}

TEST(ToolHelp, EveryCommandDescribesEachOfItsOptions) {
  const std::vector<std::string> commands = test::QvntoolCommands();
  ASSERT_GE(commands.size(), 10u);
  EXPECT_EQ(test::RunTool(QVNTOOL_PATH, {"-h"}, QVN_BINARY_DIR).out,
            test::RunTool(QVNTOOL_PATH, {"--help"}, QVN_BINARY_DIR).out);

  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const test::ToolRun help = test::RunTool(QVNTOOL_PATH, {command, "--help"}, QVN_BINARY_DIR);
    ASSERT_EQ(help.exitCode, 0);
    EXPECT_EQ(test::RunTool(QVNTOOL_PATH, {command, "-h"}, QVN_BINARY_DIR).out, help.out);
    // The usage runs until the first empty line; the options are described after it.
    const size_t blank = help.out.find("\n\n");
    ASSERT_NE(blank, std::string::npos) << help.out;
    const std::string usage = help.out.substr(0, blank), details = help.out.substr(blank);
    const std::vector<std::string> options = UsageOptions(usage);
    for (const std::string& option : options) {
      // A line that names the option in its first columns, with words after them.
      bool described = false;
      std::istringstream lines(details);
      for (std::string line; std::getline(lines, line) && !described;) {
        const std::string head = line.substr(0, 24);
        described = test::ContainsMatch(head, "(^|[\\s,])" + option + "([\\s,]|$)") &&
                    line.size() > 24 && line.find_first_not_of(' ', 24) != std::string::npos;
      }
      EXPECT_TRUE(described) << option << " is not described:\n" << help.out;
    }
  }
}

TEST(ToolOptions, AnOptionGivenTwiceIsAnError) {
  test::TempDir dir;
  const std::vector<std::pair<Strings, std::string>> cases = {
      {{"render", "--at", "1,1,0", "--at", "2,2,0", "-o", "x.png"}, "--at"},
      {{"render", "--at", "1,1,0", "-o", "a.png", "-o", "b.png"}, "-o"},
      {{"render", "--ice", "--at", "1,1,0", "--ice", "-o", "x.png"}, "--ice"},
      {{"explain", "--trace", "k", "--frame", "1", "--frame", "2", "-o", "x.png"}, "--frame"},
      {{"bench", "--frames", "1", "--frames", "2"}, "--frames"},
      {{"soak", "--seed", "1", "--seed", "2"}, "--seed"},
      {{"check", "--data", ".", "--data", "."}, "--data"},
      {{"map", "compile", "t", "-o", "a", "-o", "b"}, "-o"},
      {{"map", "render", "m", "-o", "a.png", "--data", ".", "--data", "."}, "--data"},
      {{"picture", "export", "a", "--palette", "p", "--palette", "p", "-o", "x"}, "--palette"},
      {{"assets", "--force", "--force", "d"}, "--force"},
      {{"icon", "--size", "16", "--size", "32", "-o", "x.png"}, "--size"},
      {{"play", "--headless", "--headless"}, "--headless"},
      {{"play", "--record", "a", "--record", "b"}, "--record"},
      {{"play", "--fps", "30", "--fps", "40"}, "--fps"},
  };
  for (const auto& [args, option] : cases) {
    SCOPED_TRACE(Shown(args));
    const test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(": " + option + " is given twice"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(dir.path())) << "a refused command wrote something";
}

}  // namespace
}  // namespace qvn

// The platform's options on the command line, and how both programs start:
// which data set they play, what they say when it is missing, help, version
// and a recording path that cannot be written.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/driver.h"
#include "shell/install_location.h"
#include "shell/program_usage.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

using Strings = std::vector<std::string>;

// Checks the split of the command line first in process, then through whole runs of the tool.
// SplitCommandLine fills a PlatformOptions, returns what is left for the engine and throws
// OptionError for a bad option; one test passes that remainder to a headless platform and calls
// RunProgram. The later tests start qvntool in temporary directories and compare exit codes and
// messages, and several of them build up files step by step, so the order of their runs matters.
TEST(PlatformOptions, OptionsWithTwoDashesAreThePlatformsAndTheRestIsTheEnginesInOrder) {
  test::TempDir dir;
  const std::string data = dir.path().string();
  struct Case {
    Strings args, engine;
    std::optional<FramePace> pace;  // none: the command line leaves it to the settings
    bool dataSet;
  };
  // A bare "--" ends the platform's options. In the case with two rates, the first --fps sets the
  // pace to 1, and the second goes to the engine untouched and is not reported as given twice.
  // Where no rate is named, the pace carries 70 beside its mode.
  const Case cases[] = {
      {{}, {}, {}, false},
      {{"-nofloor"}, {"-nofloor"}, {}, false},
      {{"--fps", "30", "-nofloor"}, {"-nofloor"}, FramePace{FramePace::Mode::Rate, 30}, false},
      {{"-nofloor", "--fps", "max"}, {"-nofloor"}, FramePace{FramePace::Mode::Unpaced, 70}, false},
      {{"--fps", "display"}, {}, FramePace{FramePace::Mode::Display, 70}, false},
      {{"--data", data, "x", "-nofloor"}, {"x", "-nofloor"}, {}, true},
      {{"--fps", "1", "--", "--fps", "2"}, {"--fps", "2"}, FramePace{FramePace::Mode::Rate, 1}, false},
      // One dash is the engine's, whatever follows, but for -h.
      {{"-fps", "max"}, {"-fps", "max"}, {}, false},
      {{"--fullscreen", "--screenshots", data, "--config", "x.conf", "-nofloor"}, {"-nofloor"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // A fresh object for each case, so that no value set by an earlier one can pass for a result.
    PlatformOptions o;
    EXPECT_EQ(SplitCommandLine(c.args, o), c.engine);
    EXPECT_EQ(o.pace, c.pace);
    EXPECT_EQ(o.dataDirectory.has_value(), c.dataSet);
    if (c.dataSet) {
      EXPECT_EQ(*o.dataDirectory, dir.path());
    }
  }

  PlatformOptions o;
  SplitCommandLine({"--version", "--help"}, o);
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);
  EXPECT_FALSE(o.fullscreen);
  PlatformOptions h;
  // Asking for help in both spellings is accepted, unlike a repeated --fullscreen, which is an
  // error below.
  EXPECT_EQ(SplitCommandLine({"-nofloor", "-h", "--help"}, h), Strings{"-nofloor"});
  EXPECT_TRUE(h.help);
  PlatformOptions w;
  // The screenshot directory must exist already, so a real one is passed. The settings file is not
  // looked at here: x.conf does not exist and its path is still taken.
  SplitCommandLine({"--fullscreen", "--screenshots", data, "--config", "x.conf"}, w);
  EXPECT_TRUE(w.fullscreen);
  EXPECT_EQ(w.screenshotDirectory, dir.path());
  EXPECT_EQ(w.configFile, std::filesystem::path("x.conf"));
}

TEST(PlatformOptions, BadOptionsAreOneLineErrors) {
  // The expected text may be any part of the message, so some cases give just its end. 0 and 1001
  // lie directly outside the accepted range of 1 to 1000.
  const std::pair<Strings, std::string> cases[] = {
      {{"--fps"}, "--fps needs a rate"},
      {{"--fps", "0"}, "--fps takes a number from 1 to 1000, max or display, not '0'"},
      {{"--fps", "1001"}, "not '1001'"},
      {{"--fps", "7x"}, "not '7x'"},
      {{"--fps", ""}, "not ''"},
      {{"--fps", "-5"}, "not '-5'"},
      {{"--data"}, "--data needs a directory"},
      {{"--data", "/no/such/dir"}, "--data /no/such/dir: no such directory"},
      {{"-nofloor", "--bogus"}, "unknown option '--bogus'"},
      // What cannot be shown as it is comes as \xHH, so the line stays one.
      {{"--ver\r\nsion\x1b"}, "unknown option '--ver\\x0d\\x0asion\\x1b'"},
      {{"--fps", "7\n"}, "not '7\\x0a'"},
      {{"--data", "/no/such\ndir"}, "--data /no/such\\x0adir: no such directory"},
      {{"--screenshots", "/no/such/dir"}, "--screenshots /no/such/dir: no such directory"},
      {{"--config"}, "--config needs a settings file"},
      // A setting given twice is a slip, whatever the values.
      {{"--fps", "display", "--fps", "1000"}, "--fps is given twice"},
      {{"--fullscreen", "-nofloor", "--fullscreen"}, "--fullscreen is given twice"},
      {{"--data", "/", "--data", "/"}, "--data is given twice"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    PlatformOptions o;
    try {
      SplitCommandLine(args, o);
      // Reached when nothing was thrown. It records the failure without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const OptionError& e) {
      EXPECT_NE(e.message.find(message), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos);
    }
  }
}

TEST(PlatformOptions, TheEngineComparesTheFirstArgumentThatRemains) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  // In the last case the engine is left with "x" and "-nofloor". Its first argument is "x", so the
  // floor stays on even though the option is present.
  for (const auto& [args, floor] : {std::pair<Strings, bool>{{"--fps", "max", "-nofloor"}, false},
                                    {{"-nofloor", "--fps", "20"}, false},
                                    {{"--fps", "20", "x", "-nofloor"}, true}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    PlatformOptions o;
    auto platform = test::InstallHeadless(dir.path(), SplitCommandLine(args, o));
    platform->SetDemo({});  // Esc after the first frame
    EXPECT_EQ(RunProgram(), 0) << platform->errors;
    // FloorEnabled is program state that the run sets, so it is read after RunProgram has
    // returned.
    EXPECT_EQ(FloorEnabled, floor);
  }
}

// A copy of qvntool installed as PREFIX/bin/qvntool, with the data set under
// PREFIX/share/qvntut8 and a working directory of its own.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "bin");
    std::filesystem::create_directories(root_ / "share/qvntut8");
    std::filesystem::create_directories(root_ / "work");
    // The tool is copied, not run from its build location, because the installed data set is found
    // from the directory the executable is in.
    std::filesystem::copy_file(QVNTOOL_PATH, root_ / "bin/qvntool");
  }
  // Runs the copy in the work directory, which holds no data until a test puts some there. The
  // given options follow --headless.
  test::ToolRun Play(const Strings& options) {
    Strings args = {"play", "--headless"};
    args.insert(args.end(), options.begin(), options.end());
    return test::RunTool((root_ / "bin/qvntool").string(), args, root_ / "work");
  }
  test::TempDir root_;
};

TEST_F(Installed, TheCurrentDirectoryComesFirstThenTheInstalledDataSet) {
  // The function is given the executable's directory and goes from PREFIX/bin to PREFIX/share.
  EXPECT_EQ(SharedDataDirectory(root_ / "bin", "qvntut8"), root_ / "share/qvntut8");

  // Nothing anywhere: the current directory's file is missing.
  test::ToolRun none = Play({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("Runtime error 2: qvntut8.map: file not found"), std::string::npos)
      << none.err;

  // The steps build on one another: first no data, then an installed set, then a broken level in
  // the current directory as well. Swapping them would hide which place was used.
  test::WriteDataSet(root_ / "share/qvntut8");
  test::ToolRun installed = Play({});
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_NE(installed.out.find("\n1 frames rendered...\n"), std::string::npos) << installed.out;

  // A level of the current directory is the one played, even a broken one.
  test::WriteBytes(root_ / "work/qvntut8.map", test::Bytes(100, 0));
  // The installed set is still good and would give exit code 0, so a failure shows that the broken
  // local level was chosen and that the tool does not fall back.
  test::ToolRun here = Play({});
  EXPECT_EQ(here.exitCode, 100) << here.err;

  // --data names the data set outright.
  test::ToolRun named = Play({"--data", (root_ / "share/qvntut8").string()});
  EXPECT_EQ(named.exitCode, 0) << named.err;
}

TEST(MissingData, TheErrorKeepsItsLineAndCodeAndOneMoreLineSaysWhereAndHow) {
  test::TempDir dir, other;
  struct Case {
    Strings options;
    std::filesystem::path where;
  };
  // Without --data the advice names the working directory; with it, the directory that was given.
  // Both are empty.
  for (const Case& c : {Case{{}, dir.path()}, Case{{"--data", other.path().string()}, other.path()}}) {
    SCOPED_TRACE(c.where);
    Strings args = {"play", "--headless"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    // The whole error text is compared, so an extra line would fail too.
    EXPECT_EQ(run.err, "Runtime error 2: qvntut8.map: file not found\n" +
                           MissingDataHint(c.where) + "\n");
    // The expected text above comes from the same function the advice is named for, so its content
    // is checked separately here. Otherwise an empty hint could pass.
    const std::string hint = MissingDataHint(c.where);
    EXPECT_NE(hint.find(" " + c.where.string() + ";"), std::string::npos) << hint;
    EXPECT_NE(hint.find("'make run'"), std::string::npos) << hint;
    EXPECT_NE(hint.find("'qvntool assets DIR'"), std::string::npos) << hint;
  }
  // A missing picture of a data set is the same error, with the same advice.
  test::WriteDataSet(dir.path());
  // The level file stays in place, so the start gets past it and the missing picture is what
  // fails.
  std::filesystem::remove(dir / "QVNTEX7.VGA");
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"play", "--headless"}, dir.path());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "Runtime error 2: QVNTEX7.VGA: file not found\n" +
                         MissingDataHint(dir.path()) + "\n");
}

TEST(PlayCommandLine, AnUnwritableRecordingIsRefusedBeforeAnythingRuns) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  std::filesystem::create_directory(dir / "a-directory");
  const std::pair<std::string, std::string> refused[] = {{"no-such-dir/rec.txt", "no such file or directory"},
                                                         {"a-directory", "is a directory"}};
  for (const auto& [path, reason] : refused) {
    SCOPED_TRACE(path);
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--record", path}, dir.path());
    // A refused recording exits with 1, while missing data exits with 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qvntool: " + path + ": cannot write the recording: " + reason + "\n");
    EXPECT_EQ(run.out, "") << "the program ran";
  }
  // A recording already there is kept until the run has a new one to write.
  test::WriteBytes(dir / "old.txt", {'7', ' ', '1', '\n'});
  test::WriteBytes(dir / "keys.txt", {'2', ' ', '1', '\n'});
  test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"play", "--headless", "--demo", "keys.txt", "--record", "old.txt"}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Kept as bytes, because the failed run below must leave exactly this content behind.
  const test::Bytes recorded = test::ReadBytes(dir / "old.txt");
  EXPECT_EQ(std::string(recorded.begin(), recorded.end()).find("7 1"), std::string::npos);
  // A run that ends before its first frame has nothing to put in its place.
  std::filesystem::create_directory(dir / "empty");
  // The directory given as data is empty, so the program stops with code 2 before a frame is
  // drawn, although the recording path itself can be written.
  test::ToolRun none = test::RunTool(
      QVNTOOL_PATH, {"play", "--headless", "--data", "empty", "--demo", "keys.txt", "--record", "old.txt"}, dir.path());
  EXPECT_EQ(none.exitCode, 2) << none.err;
  EXPECT_EQ(test::ReadBytes(dir / "old.txt"), recorded);
}

TEST(PlayCommandLine, HelpAndVersionAnswerAndExitZero) {
  test::TempDir dir;
  for (const Strings& args : {Strings{"play", "--help"}, Strings{"play", "--headless", "--help"}}) {
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    for (const char* part : {"usage: qvntool play", "--fps N", "--fps max", "--fps display",
                             "--data DIR", "--headless", "Esc", "Left / Right"})
      EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  // The version is answered both in place of a subcommand and after one, with the same text.
  for (const Strings& args : {Strings{"--version"}, Strings{"play", "--version"}}) {
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "qvntool " + std::string(ProgramVersion()) + "\n");
  }
  test::ToolRun bad = test::RunTool(QVNTOOL_PATH, {"play", "--fps", "fast"}, dir.path());
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--fps takes a number from 1 to 1000"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace qvn

// qvntool play as a user runs it: the real program in a directory of data
// files, driven by a key script.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/play_run.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tools/formats/key_script_file.h"

namespace qvn {
namespace {

// Splits at each newline. Text that ends in a newline gives no empty last entry, so the number of
// lines equals the number of trace records.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using test::ReadText;
using test::WriteText;

TEST(Play, RunsTheProgramWithTraceDumpAndRecording) {
  test::TempDir dir;
  // The full data set is needed because the program stops with an error when its map is not found.
  test::WriteDataSet(dir.path());
  WriteText(dir / "keys.txt", "# Esc after the third frame\n3 1\n");
  test::ToolRun run = test::RunTool(
      QVNTOOL_PATH,
      {"play", "--headless", "--demo", "keys.txt", "--trace", "t.txt", "--dump", "frames",
       "--record", "rec.txt"},
      dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The newline before the 3 keeps a count such as 13 from matching.
  EXPECT_NE(run.out.find("\n3 frames rendered...\n"), std::string::npos) << run.out;

  std::vector<std::string> trace = Lines(ReadText(dir / "t.txt"));
  ASSERT_EQ(trace.size(), 3u);
  for (size_t i = 0; i < trace.size(); ++i) {
    std::istringstream fields(trace[i]);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    ASSERT_EQ(f.size(), 14u) << trace[i];  // no door records in an empty maze
    // The first field is the frame number, which counts from 1 while i counts from 0.
    EXPECT_EQ(f[0], std::to_string(i + 1));
    EXPECT_EQ(f[10], "6") << "floor texture";
  }

  for (const char* frame : {"000001.raw", "000002.raw", "000003.raw"})
    EXPECT_EQ(test::ReadBytes(dir / "frames" / frame).size(), 64000u) << frame;
  // Esc arrives once frame 3 has been presented and ends the run, so no fourth page may appear.
  EXPECT_FALSE(std::filesystem::exists(dir / "frames" / "000004.raw"));
  test::Bytes page = test::ReadBytes(dir / "frames" / "000001.raw");
  EXPECT_EQ(page[0], test::BackgroundPixel(0, 0));
  // The page is 320 bytes a row, so 199 * 320 + 319 = 63999 is the bottom right pixel, the last of
  // the 64000 bytes.
  EXPECT_EQ(page[199 * 320 + 319], test::BackgroundPixel(319, 199));
  test::Bytes dac = test::ReadBytes(dir / "frames" / "palette.dac");
  test::Bytes expected = test::PaletteBytes();
  expected[765] = expected[766] = expected[767] = 0;  // entry 255 is set to black
  EXPECT_EQ(dac, expected);

  KeyScript recorded = LoadKeyScript(dir / "rec.txt");
  // The recording keeps the frame number along with the code, so it equals the script that drove
  // the run.
  EXPECT_EQ(recorded.events, (std::vector<KeyEvent>{{3, ScanEscPress}}));
}

TEST(Play, EndsOneFrameAfterTheLastScriptedFrameWithoutEsc) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  // 185 is 57 + 128, the release of the same key. Frame 2 is the last one named, so playback adds
  // Esc in frame 3 and three frames are counted.
  WriteText(dir / "keys.txt", "2 57 185\n");  // Space pressed and released
  test::ToolRun run =
      test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--demo", "keys.txt"}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\n3 frames rendered...\n"), std::string::npos) << run.out;
}

TEST(Play, MalformedScriptStopsBeforeAnythingRuns) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  WriteText(dir / "keys.txt", "1 1\n2 300\n");
  test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"play", "--headless", "--demo", "keys.txt", "--trace", "t.txt"}, dir.path());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("keys.txt:2"), std::string::npos) << run.err;
  // Empty output and the absent trace file show that the whole script is read before the program
  // starts.
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "t.txt"));
}

TEST(Play, ProgramFailuresKeepTheirErrorNumber) {
  test::TempDir dir;  // no data files at all
  test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"play", "--headless"}, dir.path());
  // The exit code is the number of the runtime error itself, 2 for a file not found.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Runtime error 2: qvntut8.map: file not found"), std::string::npos)
      << run.err;
}

TEST(Play, LostRecordingIsAFailure) {
  test::TempDir dir;
  // With the data set in place, the directory missing from the recording's path is the one thing
  // that can fail.
  test::WriteDataSet(dir.path());
  test::ToolRun run = test::RunTool(
      QVNTOOL_PATH, {"play", "--headless", "--record", "no-such-dir/rec.txt"}, dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot write the recording"), std::string::npos) << run.err;
}

// A play-test's start of its own: the pose the player is in from the first frame.
TEST(Play, StartsWherePlayTestsAsk) {
  test::TempDir dir;
  test::WriteDataSet(dir.path());
  // Each expected text starts with frame number 1 and ends in a space, so that an angle of 326
  // cannot match 3260. The empty pose stands for the default start.
  for (const auto& [pose, traced] : {std::pair{"1000,2000,326", "1 1000 2000 326 "}, std::pair{"", "1 416 352 976 "}}) {
    std::vector<std::string> args = {"play", "--headless", "--trace", "t.txt"};
    // An empty pose has the terminating zero as its first character, so no --start is passed.
    if (*pose) args.insert(args.end(), {"--start", pose});
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Searching backwards from position 0 can match only there, which makes this a test of how the
    // trace begins.
    EXPECT_EQ(ReadText(dir / "t.txt").rfind(traced, 0), 0u) << ReadText(dir / "t.txt");
  }
  // The first pose lacks its angle; in the second, 6400 is the first value past the allowed range.
  for (const auto& [pose, message] :
       {std::pair{"1000,2000", "--start needs X,Y,ANGLE, not '1000,2000'"},
        std::pair{"1000,6400,0", "Y must be a whole number from 0 to 6399, not '6400'"}}) {
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--start", pose}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
}

// A run ended by a signal keeps its recording, with every key press up to
// the end: played back headless, it gives the same passes.
TEST(Play, ARecordingOfARunEndedByASignalReplaysToTheSameFrames) {
  test::TempDir dir, capture;
  test::WriteDataSet(dir.path());
  // A key every frame, longer than the test waits.
  std::string keys;
  // Presses and their releases, which are 128 higher. The index is frame % 10, so frame 1 sends
  // 200 and frame 10 sends 72. Code 1, Esc, is left out because it would end the run before the
  // signal does.
  const int codes[] = {72, 200, 75, 203, 77, 205, 72, 80, 208, 200};
  for (int frame = 1; frame <= 400000; ++frame)
    keys += std::to_string(frame) + " " + std::to_string(codes[frame % 10]) + "\n";
  WriteText(dir / "long.keys", keys);
  // A child process is used here because the signal must reach the program while it is still
  // running.
  test::ChildProcess run({{QVNTOOL_PATH, "play", "--headless", "--demo", "long.keys", "--record", "rec.txt", "--trace",
                           "t.txt"},
                          dir.path(), {}, {}, "", capture / "out", capture / "err"});
  ASSERT_TRUE(test::AwaitTrue(
      [&] {
        std::error_code ec;
        // While the trace does not exist yet, file_size returns the largest value and sets ec, so
        // the size alone would pass.
        return std::filesystem::file_size(dir / "t.txt", ec) > 200'000 && !ec;
      },
      std::chrono::seconds(60)));
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  // 128 plus the signal number is the usual exit code for a run ended by a signal: 128 + 15 = 143
  // for SIGTERM.
  EXPECT_EQ(run.Finish(std::chrono::seconds(60)), 128 + SIGTERM) << test::ReadText(capture / "err");
  const int frames = test::ReadStatistics(test::ReadText(capture / "out")).frames;
  EXPECT_GT(frames, 1000);
  // Fewer frames than the script has shows that the signal ended the run, not the script.
  EXPECT_LT(frames, 400000);

  test::ToolRun replay =
      test::RunTool(QVNTOOL_PATH, {"play", "--headless", "--demo", "rec.txt", "--trace", "replay.txt"}, dir.path());
  EXPECT_EQ(replay.exitCode, 0) << replay.err;
  // Playback sends Esc one frame after the last one recorded, so a recording that lost its end
  // would stop the replay early.
  EXPECT_EQ(test::ReadStatistics(replay.out).frames, frames);
  EXPECT_EQ(ReadText(dir / "replay.txt"), ReadText(dir / "t.txt"));
}

TEST(Play, BadCommandLinesAreUsageErrors) {
  test::TempDir dir;
  // The first list names its type so that the type of the whole can be deduced. The three cases
  // are an unknown option, an option without its value and an unknown command.
  for (std::vector<std::string> args : {std::vector<std::string>{"play", "--bogus"},
                                        {"play", "--demo"}, {"no-such-command"}}) {
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, args, dir.path());
    EXPECT_EQ(run.exitCode, 2) << args.back();
    // The directory has no data, and a missing map also exits with 2, so the text is what tells a
    // usage error apart.
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace qvn

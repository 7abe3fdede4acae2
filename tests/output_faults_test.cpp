// Every output of the programs where it cannot be written: on a full disk,
// on /dev/full and in a read-only directory. Play's frame dumps, trace and
// recording end the run at once with the statistics and one line naming the
// file and the system's reason, or are refused before anything runs; what
// was written before stays whole and nothing partial is left. Standard output
// is checked by every command at exit.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <functional>
#include <map>

#include "tests/support/play_run.h"
#include "tests/support/private_mount.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/tool_inputs.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string Text(const fs::path& file) {
  const test::Bytes bytes = test::ReadBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Every entry under `dir` with its size; "dir" for a directory.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> listing;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    listing[fs::relative(e.path(), dir).string()] = e.is_directory() ? "dir" : std::to_string(e.file_size());
  return listing;
}

// A file that takes all the free room of the file system `dir` is on but `leave` bytes.
void FillUp(const fs::path& dir, size_t leave) {
  struct statvfs st;
  ASSERT_EQ(statvfs(dir.c_str(), &st), 0);
  const size_t room = static_cast<size_t>(st.f_bavail) * st.f_frsize;
  if (room > leave) test::WriteBytes(dir / "filler", test::Bytes(room - leave, 'f'));
  if (leave == 0) {
    // Down to the last byte: a page only part used still takes a few.
    if (std::FILE* f = std::fopen((dir / "filler").c_str(), "ab")) {
      while (std::fputc('f', f) != EOF && std::fflush(f) == 0) {
      }
      std::fclose(f);
    }
  }
}

enum class Fault { FullDisk, DevFull, ReadOnly };

const char* FaultName(Fault f) {
  switch (f) {
    case Fault::FullDisk: return "a full disk";
    case Fault::DevFull: return "/dev/full";
    case Fault::ReadOnly: return "a read-only directory";
  }
  return "?";
}

struct PlayRun {
  test::ToolRun tool;
  int frames;  // from the statistics; -1 when there are none
};

class OutputFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteDataSet(d_.path());
    test::WriteToolInputs(d_.path());
    // A key every frame for 5000 frames: a run long enough to fill what it is given.
    std::string keys;
    const int codes[] = {72, 200, 75, 203, 77, 205, 80, 208, 57, 185};
    for (int frame = 1; frame <= 5000; ++frame)
      keys += std::to_string(frame) + " " + std::to_string(codes[frame % 10]) + "\n";
    test::WriteBytes(d_ / "walk.keys", test::Bytes(keys.begin(), keys.end()));
    fs::create_directory(d_ / "full");
    fs::create_directory(d_ / "ro");
    canMount_ = test::MountTmpfs(d_ / "ro", 64 * 1024);
    if (canMount_) {
      test::WriteBytes(d_ / "ro" / "old.txt", test::Bytes{'o', 'l', 'd', '\n'});
      fs::create_directory(d_ / "ro" / "old");
      canMount_ = test::RemountReadOnly(d_ / "ro");
    }
  }
  void TearDown() override {
    test::Unmount(d_ / "full");
    test::Unmount(d_ / "ro");
  }

  // A fresh tmpfs on full/ with `leave` bytes free.
  void FreshFullDisk(size_t leave) {
    test::Unmount(d_ / "full");
    ASSERT_TRUE(test::MountTmpfs(d_ / "full", 1024 * 1024));
    FillUp(d_ / "full", leave);
  }

  PlayRun Play(const Strings& outputs, const test::RunOptions& options = {.timeoutSeconds = 60}) {
    Strings args = {"play", "--headless", "--demo", "walk.keys"};
    args.insert(args.end(), outputs.begin(), outputs.end());
    PlayRun run{test::RunTool(QVNTOOL_PATH, args, d_.path(), options), 0};
    run.frames = test::ReadStatistics(run.tool.out).frames;
    return run;
  }

  // Play ended by the output: the statistics, then exactly `line`.
  static void ExpectEndedWith(const PlayRun& run, const std::string& line) {
    EXPECT_EQ(run.tool.exitCode, 1);
    EXPECT_GT(run.frames, 0) << "no statistics:\n" << run.tool.out;
    EXPECT_LT(run.frames, 5000) << "play went on to the end";
    EXPECT_EQ(run.tool.err, line + "\n");
  }
  // Refused before anything ran.
  static void ExpectRefused(const PlayRun& run, const std::string& line) {
    EXPECT_EQ(run.tool.exitCode, 1);
    EXPECT_EQ(run.tool.out, "") << "the program ran";
    EXPECT_EQ(run.tool.err, line + "\n");
  }

  test::TempDir d_;
  bool canMount_ = false;
};

TEST_F(OutputFaults, EachOutputOfPlayEndsTheRunOrIsRefusedWithOneLineAndLeavesNothingPartial) {
  struct Case {
    const char* output;
    Fault fault;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"dump", Fault::FullDisk,
       [&] {
         FreshFullDisk(200 * 1024);
         const PlayRun run = Play({"--dump", "full/frames"});
         char failed[64];
         std::snprintf(failed, sizeof failed, "full/frames/%06d.raw", run.frames);
         ExpectEndedWith(run, std::string(failed) + ": cannot write: no space left on device");
         // The frames before the failed one, each whole, and nothing else.
         std::map<std::string, std::string> expected = {{"palette.dac", "768"}};
         for (int frame = 1; frame < run.frames; ++frame) {
           std::snprintf(failed, sizeof failed, "%06d.raw", frame);
           expected[failed] = "64000";
         }
         EXPECT_GE(run.frames, 2);
         EXPECT_EQ(Listing(d_ / "full" / "frames"), expected);
       }},
      {"trace", Fault::FullDisk,
       [&] {
         FreshFullDisk(8 * 1024);
         const PlayRun run = Play({"--trace", "full/t.txt"});
         ExpectEndedWith(run, "full/t.txt: cannot write the trace: no space left on device");
         // Every pass before the one whose line did not fit, each line whole.
         const std::string trace = Text(d_ / "full" / "t.txt");
         ASSERT_FALSE(trace.empty());
         EXPECT_EQ(trace.back(), '\n');
         const std::vector<std::string> lines = Lines(trace);
         EXPECT_EQ(static_cast<int>(lines.size()), run.frames - 1);
         for (size_t i = 0; i < lines.size(); ++i)
           EXPECT_EQ(test::ParseTraceRow(lines[i]).frame, static_cast<int>(i) + 1);
       }},
      {"recording", Fault::FullDisk,
       [&] {
         // Room for the recording's first reserve but not its second: the disk
         // fills while it plays, and every key press up to then is kept.
         FreshFullDisk(70 * 1024);
         const PlayRun run = Play({"--record", "full/rec.txt", "--trace", "t.txt"});
         ExpectEndedWith(run, "full/rec.txt: cannot write the recording: no space left on device");
         const test::ToolRun replay = test::RunTool(
             QVNTOOL_PATH, {"play", "--headless", "--demo", "full/rec.txt", "--trace", "replay.txt"}, d_.path());
         EXPECT_EQ(replay.exitCode, 0) << replay.err;
         EXPECT_EQ(test::ReadStatistics(replay.out).frames, run.frames);
         EXPECT_EQ(Text(d_ / "replay.txt"), Text(d_ / "t.txt"));
         EXPECT_EQ(Listing(d_ / "full"), (std::map<std::string, std::string>{
                                               {"filler", std::to_string(fs::file_size(d_ / "full" / "filler"))},
                                               {"rec.txt", std::to_string(fs::file_size(d_ / "full" / "rec.txt"))}}));
       }},
      {"recording, no room at all", Fault::FullDisk,
       [&] {
         FreshFullDisk(0);
         const auto before = Listing(d_ / "full");
         ExpectRefused(Play({"--record", "full/rec.txt"}),
                       "qvntool: full/rec.txt: cannot write the recording: no space left on device");
         EXPECT_EQ(Listing(d_ / "full"), before);
       }},
      {"dump", Fault::DevFull,
       [&] { ExpectRefused(Play({"--dump", "/dev/full"}), "qvntool: /dev/full: is not a directory"); }},
      {"trace", Fault::DevFull,
       [&] {
         const PlayRun run = Play({"--trace", "/dev/full"});
         ExpectEndedWith(run, "/dev/full: cannot write the trace: no space left on device");
         EXPECT_EQ(run.frames, 1);
       }},
      {"recording", Fault::DevFull,
       [&] {
         ExpectRefused(Play({"--record", "/dev/full"}),
                       "qvntool: /dev/full: cannot write the recording: no space left on device");
       }},
      {"dump", Fault::ReadOnly,
       [&] {
         ExpectRefused(Play({"--dump", "ro/frames"}),
                       "qvntool: ro/frames: cannot make the directory: read-only file system");
         ExpectRefused(Play({"--dump", "ro/old"}), "qvntool: ro/old: cannot write the frames: read-only file system");
       }},
      {"trace", Fault::ReadOnly,
       [&] {
         ExpectRefused(Play({"--trace", "ro/old.txt"}),
                       "qvntool: ro/old.txt: cannot write the trace: read-only file system");
       }},
      {"recording", Fault::ReadOnly,
       [&] {
         ExpectRefused(Play({"--record", "ro/old.txt"}),
                       "qvntool: ro/old.txt: cannot write the recording: read-only file system");
       }},
  };
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " on " + FaultName(c.fault));
    if (c.fault != Fault::DevFull && !canMount_) {
      skipped.push_back(std::string(c.output) + " on " + FaultName(c.fault));
      continue;
    }
    c.run();
    EXPECT_EQ(Text(d_ / "ro" / "old.txt"), "old\n");
  }
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += " '" + s + "'";
    GTEST_SKIP() << "a private tmpfs needs CAP_SYS_ADMIN; not run:" << list;
  }
}

TEST_F(OutputFaults, StandardOutputOfEveryCommandIsCheckedAtExit) {
  struct Command {
    std::string program;
    Strings args;
    int exitCode;     // when standard output cannot be written
    std::string err;  // all of standard error then, "REASON" for the system's reason
  };
  const std::string checked = "qvntool: standard output: REASON";
  const std::string console = "Runtime error 101: console: write failed";
  std::vector<Command> commands = {
      {QVNTOOL_PATH, {"--help"}, 1, checked},
      {QVNTOOL_PATH, {"--version"}, 1, checked},
      {QVNTOOL_PATH, {"play", "--help"}, 1, checked},
      {QVNTOOL_PATH, {"map", "show", "l.map"}, 1, checked},
      {QVNTOOL_PATH, {"check", "."}, 1, checked},
      {QVNTOOL_PATH, {"bench", "--frames", "1", "--no-window"}, 1, checked},
      // The program's own console reports its failure itself, once.
      {QVNTOOL_PATH, {"play", "--headless"}, 101, console},
      {QVNTOOL_PATH, {"soak", "--frames", "10", "--data", "."}, 101, console},
      // Nothing to write, nothing lost.
      {QVNTOOL_PATH, {"map", "compile", "l.txt", "-o", "o.map"}, 0, ""},
  };
#ifdef QVNTUT8_PATH
  commands.push_back({QVNTUT8_PATH, {"--help"}, 1, "qvntut8: standard output: REASON"});
  commands.push_back({QVNTUT8_PATH, {"--version"}, 1, "qvntut8: standard output: REASON"});
  commands.push_back({QVNTUT8_PATH, {}, 101, console});
#endif
  std::vector<std::string> skipped;
  for (Fault fault : {Fault::FullDisk, Fault::DevFull, Fault::ReadOnly}) {
    if (fault != Fault::DevFull && !canMount_) {
      skipped.push_back(FaultName(fault));
      continue;
    }
    test::RunOptions options{.timeoutSeconds = 60};
    std::string reason = "no space left on device";
    if (fault == Fault::FullDisk) {
      FreshFullDisk(0);
      options.out = d_ / "full" / "out.txt";
    } else if (fault == Fault::DevFull) {
      options.out = "/dev/full";
    } else {
      // Standard output open for reading only, as on a read-only file system nothing else can be.
      options.out = d_ / "ro" / "old.txt";
      options.outReadOnly = true;
      reason = "bad file descriptor";
    }
    for (const Command& c : commands) {
      std::string shown = fs::path(c.program).filename().string();
      for (const std::string& a : c.args) shown += " " + a;
      SCOPED_TRACE(shown + " > " + FaultName(fault));
      const test::ToolRun run = test::RunTool(c.program, c.args, d_.path(), options);
      std::string err = c.err;
      if (const size_t at = err.find("REASON"); at != std::string::npos) err.replace(at, 6, reason);
      EXPECT_EQ(run.exitCode, c.exitCode);
      EXPECT_EQ(run.err, err.empty() ? "" : err + "\n");
    }
  }
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += " '" + s + "'";
    GTEST_SKIP() << "a private tmpfs needs CAP_SYS_ADMIN; not run:" << list;
  }
}

}  // namespace
}  // namespace qvn

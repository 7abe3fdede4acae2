/*
 * Runs the whole program through RunProgram on a headless platform that records what is asked of
 * it, and checks the exit code, console text, call order, memory blocks and key handling. A test
 * writes a data set, which it may damage, and calls Start for a fresh platform. It then sets the
 * key script, tick readings or memory limit, and only after that runs the program. Afterwards it
 * compares the platform's records and globals such as FrameCount, FloorEnabled and the door table
 * with exact expectations. The introduction and statistics texts are also tested directly, without
 * a platform.
 */
#include "shell/driver.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "control/keyboard.h"
#include "tests/support/test_data.h"
#include "tools/formats/key_script_file.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/texture_slots.h"

namespace qvn {
namespace {

using test::CapturePlatform;
using test::InstallHeadless;
using test::TempDir;
using test::WriteDataSet;

// The last line gets its newline too, so the result can be compared with console output as it
// stands, and its size is the console length once those lines are printed.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each test gets its own directory with a complete data set, so damage done by one test cannot
// reach another.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteDataSet(dir.path()); }
  // The empty script makes a run end by itself after one frame, which is why many tests expect a
  // frame count of 1. A test that needs keys calls SetDemo again before RunProgram.
  std::unique_ptr<CapturePlatform> Start(std::vector<std::string> args = {}) {
    auto platform = InstallHeadless(dir.path(), std::move(args));
    platform->SetDemo({});
    return platform;
  }
  TempDir dir;
};

TEST(IntroductionText, IsTheTwentyThreeLinesAsWritten) {
  const std::vector<std::string> lines = IntroductionLines();
  ASSERT_EQ(lines.size(), 23u);
  const std::string six(6, ' ');
  // The frame is 70 columns wide: 6 spaces and 64 stars here, and 6 + 1 + 62 + 1 for the empty row
  // below.
  EXPECT_EQ(lines[0], six + std::string(64, '*'));
  EXPECT_EQ(lines[1], six + "*" + std::string(62, ' ') + "*");
  EXPECT_EQ(lines[2], "      *             3D ENGINE - ADVANCED QUARTENMOOR STYLE           *");
  EXPECT_EQ(lines[3], "      *                      by : Brannoveth                         *");
  EXPECT_EQ(lines[4], lines[1]);
  EXPECT_EQ(lines[5], lines[0]);
  for (int i : {0, 1, 2, 3}) EXPECT_EQ(lines[i].size(), 70u) << i;
  for (int i : {6, 11, 18, 20}) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[7], "      Hiya!");
  EXPECT_EQ(lines[8], "      Welcome to the Kestrune Programming Tips #8");
  EXPECT_EQ(lines[9], "      This one is on advanced raycasting.");
  EXPECT_EQ(lines[10], "      Not much to be said about this program. Controls :");
  EXPECT_EQ(lines[12], "      Movement  : Arrow keys");
  EXPECT_EQ(lines[13], "      Open door : Space");
  EXPECT_EQ(lines[14], "      Quit game : ESC");
  EXPECT_EQ(lines[15], "      In the last minute I decided to add a fun little feature in the");
  EXPECT_EQ(lines[16], "      sample program - namely the ICE effect! During play press 'I' to");
  EXPECT_EQ(lines[17], "      toggle between normal and icy floor :)");
  EXPECT_EQ(lines[19], "      Start the program with 'QVNTUT8.EXE -nofloor' to remove floor/ceil.");
  EXPECT_EQ(lines[21], "      Have fun ! ");
  EXPECT_EQ(lines[22], "      Brannoveth^Kestrune                  Press a key...");
}

// The rate is the frames divided by the seconds, with 18.2 ticks to a second: 3527 frames in 1820
// ticks are 3527 / 100 = 35.27. The table concentrates on rounding at exact halves, the sign of
// zero, the ends of the 32-bit range and a tick count of zero.
TEST(StatisticsText, ReportsFramesAndRateToTwoDecimals) {
  struct Case {
    int32_t frames, ticks;
    const char* rate;
  } cases[] = {
      {100, 182, "10.00"},   // 100 frames in 10 seconds
      {3527, 1820, "35.27"},
      {1, 1, "18.20"},
      {2, 3, "12.13"},       // 12.1333...
      // 18.2 / 8, 13 * 18.2 / 8 and 18.2 / 40 are exact halves in real arithmetic;
      // in the 64-bit-mantissa format they lie just above and round up, in double
      // and in 113-bit formats just below.
      {1, 8, "2.28"},
      {13, 8, "29.58"},
      {1, 40, "0.46"},
      {5, 56, "1.62"},       // exactly 1.625 in that format: the half goes to even
      {3, -16, "-3.41"},     // the counter wrapped: a negative rate
      {1, -1, "-18.20"},
      {0, -5, "-0.00"},      // zero divided by a negative number is negative zero
      {1, INT32_MIN, "-0.00"},
      {INT32_MAX, 1, "39084202375.40"},
      {INT32_MIN, 1, "-39084202393.60"},
      {INT32_MIN, INT32_MIN, "18.20"},
      {INT32_MAX, INT32_MIN, "-18.20"},
      {1, INT32_MAX, "0.00"},
      {1, 0, "0.00"},        // shorter than one tick: no measurable rate
      {0, 5, "0.00"},
  };
  for (const Case& c : cases) {
    // The text is five lines, the third of them empty, which puts the rate at index 4, where the
    // sweep below reads it.
    EXPECT_EQ(Joined(StatisticsLines(c.frames, c.ticks)),
              "All done... \nCU in my next tutorial - Brannoveth^QVN\n\n" +
                  std::to_string(c.frames) + " frames rendered...\n" + c.rate +
                  " Frames per second.\n")
        << c.frames << " " << c.ticks;
  }
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format the rate is exactly what that format
// computes and the C library prints: every pair of small counts, and pairs
// from the whole 32-bit range.
TEST(StatisticsText, RateIsTheX87LongDoubleResultOverASweep) {
  // The reference result. Both counts and the constant 18.2L are long double, so no step is
  // rounded to double first; that would turn halves such as 18.2 / 8 the other way. The division
  // by 18.2 comes first because a different order could round differently.
  const auto x87 = [](int32_t frames, int32_t ticks) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2Lf Frames per second.",
                  static_cast<long double>(frames) / (static_cast<long double>(ticks) / 18.2L));
    return std::string(text);
  };
  for (int32_t frames = 0; frames <= 400; ++frames)
    for (int32_t ticks = -40; ticks <= 1000; ++ticks) {
      // Zero ticks have no counterpart here: the division would give infinity or not-a-number,
      // while StatisticsLines prints 0.00, as the table above checks.
      if (ticks == 0) continue;
      ASSERT_EQ(StatisticsLines(frames, ticks)[4], x87(frames, ticks)) << frames << " " << ticks;
    }
  // The fixed seed gives the same pairs in each run, so a failure can be repeated.
  std::mt19937 random(14);
  for (int i = 0; i < 200000; ++i) {
    // Counts of every size: the high bits shifted away by a random amount.
    const int32_t frames = static_cast<int32_t>(random()) >> (random() % 32);
    // The shift keeps the sign, so negative counts are covered as well, and a shift by 31 leaves
    // just 0 or -1. A zero can therefore come up and is skipped next.
    const int32_t ticks = static_cast<int32_t>(random()) >> (random() % 32);
    if (ticks == 0) continue;
    ASSERT_EQ(StatisticsLines(frames, ticks)[4], x87(frames, ticks)) << frames << " " << ticks;
  }
}
#endif

TEST_F(DriverTest, ConsoleShowsIntroductionProgressAndStatistics) {
  auto platform = Start();
  // The two readings of the tick counter, before the first frame and after the last. Their
  // difference of 182 is ten seconds, so the single frame gives a rate of 0.10.
  platform->ticks = {1000, 1182};
  EXPECT_EQ(RunProgram(), 0);
  const std::string progress =
      "Calculating fisheye table\nCalculating Ynext table\nCalculating Xnext table\n"
      "Calculating Tangens table\nCalculating Height table\nCalculating Floor InvCos Table\n"
      "Calculating Floor Row Table\nCalculating Floor Sinus Table\n"
      "Calculating Floor Cosinus Table\nDone calculating tables...\n";
  // The comparison covers the whole console, so an extra, missing or reordered line fails here,
  // not just a changed one.
  EXPECT_EQ(platform->console, Joined(IntroductionLines()) + progress +
                                   Joined(StatisticsLines(1, 182)));
  EXPECT_EQ(platform->clears, 1);
  EXPECT_EQ(platform->errors, "");
  EXPECT_EQ(platform->modes, (std::vector<uint8_t>{VideoModeGraphics, VideoModeText}));
  EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler());
}

TEST_F(DriverTest, OnlyAnExactFirstArgumentSelectsTheFlatFill) {
  struct Case {
    std::vector<std::string> args;
    bool floorEnabled;
  } cases[] = {
      {{}, true},
      {{"-nofloor"}, false},
      {{"-NOFLOOR"}, true},
      {{"-nofloor2"}, true},
      {{"nofloor"}, true},
      {{"-nofloo"}, true},
      {{""}, true},
      {{"x", "-nofloor"}, true},
      {{"-nofloor", "x"}, false},
  };
  // FloorEnabled is a global, and the case right after \"-nofloor\" expects true again, so the
  // order of the cases also shows that one run's choice does not carry over to the next.
  for (const Case& c : cases) {
    auto platform = Start(c.args);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(FloorEnabled, c.floorEnabled) << ::testing::PrintToString(c.args);
  }
}

TEST_F(DriverTest, EscWhileLoadingGivesExactlyOneFrame) {
  auto platform = Start();
  // A script line is a frame number followed by key codes. Frame 0 stands for the time before the
  // first pass, and code 1 is Esc. The pass loop still runs once, although Esc is already down
  // when it begins.
  platform->SetDemo(ParseKeyScript("0 1", "keys"));
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(FrameCount, 1);
  EXPECT_EQ(platform->PresentedFrames(), 1u);
  EXPECT_NE(platform->console.find("\n1 frames rendered...\n"), std::string::npos);
}

TEST_F(DriverTest, ThePassInWhichEscArrivesIsCompleted) {
  auto platform = Start();
  platform->SetDemo(ParseKeyScript("3 1\n", "keys"));
  std::vector<int32_t> passes;
  RunHooks hooks;
  // The hook runs after the pass has been counted, so the first value it sees is 1, not 0.
  hooks.afterPass = [&] { passes.push_back(FrameCount); };
  EXPECT_EQ(RunProgram(hooks), 0);
  EXPECT_EQ(passes, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(platform->PresentedFrames(), 3u);
}

TEST_F(DriverTest, WithoutEscTheScriptEndsOneFrameAfterItsLastFrame) {
  auto platform = Start();
  // Code 200 is the release of 72, the press code plus 128. The last scripted frame is 6, and the
  // run ends with frame 7.
  platform->SetDemo(ParseKeyScript("4 72\n6 200\n", "keys"));
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(FrameCount, 7);
}

// The list is exact in order and number. A table block added, resized or released in another place
// has to be changed here and in the allocation list of the start-up test.
TEST_F(DriverTest, ShutdownReleasesTablesAndFrameBufferWithTheirSizes) {
  auto platform = Start();
  EXPECT_EQ(RunProgram(), 0);
  std::vector<size_t> released;
  for (const Platform::BlockEvent& e : platform->BlockLog())
    if (!e.allocated) released.push_back(e.size);
  // The palette's buffer goes first, during start-up.
  EXPECT_EQ(released, (std::vector<size_t>{768, 15368, 15368, 15368, 18102, 7684, 7684, 64000}));
  // The pointer is cleared along with the release, so it does not go on naming a block that was
  // given back.
  EXPECT_EQ(FrameBuffer, nullptr);
}

// Failures before the handler is installed stop in text mode with nothing to restore.
TEST_F(DriverTest, LevelFailuresStopInTextMode) {
  // The damage is done to the files on disk before the program starts, and the report must name
  // the file that failed. The code in the report is also the exit code.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    int code;
    const char* report;
  } cases[] = {
      {"missing", [](const auto& d) { std::filesystem::remove(d / "qvntut8.map"); }, 2,
       "Runtime error 2: qvntut8.map: file not found\n"},
      {"one byte short",
       [](const auto& d) {
         test::Bytes level = test::LevelBytes(test::ClosedLevel());
         // One byte less than the record is enough, because the level is read in a single request
         // that must be filled completely.
         level.pop_back();
         test::WriteBytes(d / "qvntut8.map", level);
       },
       100, "Runtime error 100: qvntut8.map: file ends before the bytes to be read\n"},
  };
  for (const Case& c : cases) {
    c.damage(dir.path());
    auto platform = Start();
    EXPECT_EQ(RunProgram(), c.code) << c.name;
    EXPECT_EQ(platform->errors, c.report) << c.name;
    // An empty list means that no mode was ever set, which is stronger than ending in text mode.
    EXPECT_TRUE(platform->modes.empty()) << c.name;
    EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler()) << c.name;
    EXPECT_EQ(platform->console.find("frames rendered"), std::string::npos) << c.name;
    // The tables come before the level, and nothing after it was reached.
    EXPECT_TRUE(platform->console.ends_with("Done calculating tables...\n")) << c.name;
    const std::string intro = Joined(IntroductionLines());
    ASSERT_GE(platform->calls.size(), 3u) << c.name;
    EXPECT_EQ(platform->calls[0], "clear at 0") << c.name;
    // The number in the call is the console's length at that moment. Equal to the size of the
    // introduction, it shows that the whole text was out before the program waited, and that
    // nothing else was.
    EXPECT_EQ(platform->calls[1], "wait key at " + std::to_string(intro.size())) << c.name;
    EXPECT_TRUE(platform->calls[2].starts_with("open qvntut8.map")) << c.name;
    EXPECT_EQ(platform->calls.back(), "report") << c.name;
    // Between the key wait and the final report only file calls may stand; a handler or mode call
    // here would mean that start-up went on past the failed level.
    for (size_t i = 2; i + 1 < platform->calls.size(); ++i) {
      const std::string& call = platform->calls[i];
      EXPECT_TRUE(call.starts_with("open") || call.starts_with("read") || call == "close")
          << c.name << ": " << call;
    }
    WriteDataSet(dir.path());
  }
}

// Every file is opened, read in the exact byte counts of its format and closed, in
// start-up order; the keyboard is taken before the graphics mode and given back after it.
TEST_F(DriverTest, StartUpAndShutdownUseTheMachineInOrder) {
  LevelMapRecord level = test::ClosedLevel();
  // The names carry their length in the first byte, so a 0 there makes the name empty whatever
  // follows. In the same way the 9 below stands before the nine characters of wall1.vga, which
  // makes the 10 bytes copied.
  level.TextureNames[1][0] = 0;  // entry 2 names no file
  // Entries 5 to 7 are never read, even when they name a file that exists.
  for (int entry = 5; entry <= 7; ++entry)
    std::memcpy(level.TextureNames[entry - 1], "\x09wall1.vga", 10);
  WriteDataSet(dir.path(), level);
  auto platform = Start();
  EXPECT_EQ(RunProgram(), 0);
  // Appends the calls that loading one picture makes: two reads of 2 bytes, then one read for each
  // row. A picture read in one piece is passed as a single row.
  auto picture = [](std::vector<std::string>& calls, const std::string& name, int rows,
                    int rowBytes) {
    calls.insert(calls.end(), {"open " + name, "read 2", "read 2"});
    calls.insert(calls.end(), rows, "read " + std::to_string(rowBytes));
    calls.push_back("close");
  };
  const std::string intro = Joined(IntroductionLines());
  std::vector<std::string> expected = {"clear at 0", "wait key at " + std::to_string(intro.size()),
                                       "open qvntut8.map", "read 11792", "close",
                                       "handler isr",      "mode 13h",   "open qvntut8.pal",
                                       "read 768",         "close"};
  // The three wall names come from the level, with nothing between wall1 and wall3 because entry 2
  // is empty. The four that follow are opened whatever the level says.
  for (const char* name : {"wall1.vga", "wall3.vga", "wall4.vga", "QVNTEX5.VGA", "QVNTEX6.VGA",
                           "QVNTEX7.VGA", "QVNTEX8.VGA"})
    picture(expected, name, 128, 128);
  picture(expected, "bkg.vga", 1, 64000);  // a full-width picture goes in one read
  // The last key wait comes at the full length of the console, so the statistics are already
  // printed when the program waits.
  expected.insert(expected.end(), {"mode 03h", "handler default",
                                   "wait key at " + std::to_string(platform->console.size())});
  EXPECT_EQ(platform->calls, expected);
  EXPECT_TRUE(platform->console.ends_with(Joined(StatisticsLines(1, 0))));

  // Tables, then the page, the eight texture blocks in slot order and the palette's buffer.
  std::vector<size_t> allocated;
  for (const Platform::BlockEvent& e : platform->BlockLog())
    if (e.allocated) allocated.push_back(e.size);
  std::vector<size_t> blocks = {15368, 15368, 15368, 18102, 7684, 7684, 64000};
  // Eight blocks of 128 x 128 bytes, although only seven texture files are opened: the entry
  // without a file gets its block as well.
  blocks.insert(blocks.end(), 8, 16384);
  blocks.push_back(768);
  EXPECT_EQ(allocated, blocks);
}

// Once the keyboard handler is installed, a stop first gives back the keyboard, then the text mode.
TEST_F(DriverTest, AFailureInGraphicsModeRestoresKeyboardAndTextModeFirst) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    int code;
    const char* report;
    const char* failedCall;
  } cases[] = {
      {"missing icy floor", [](const auto& d) { std::filesystem::remove(d / "QVNTEX7.VGA"); },
       2, "Runtime error 2: QVNTEX7.VGA: file not found\n", "open QVNTEX7.VGA -> 2"},
      {"missing wall", [](const auto& d) { std::filesystem::remove(d / "wall3.vga"); }, 2,
       "Runtime error 2: wall3.vga: file not found\n", "open wall3.vga -> 2"},
      {"short palette",
       [](const auto& d) {
         test::Bytes palette = test::PaletteBytes();
         palette.pop_back();
         test::WriteBytes(d / "qvntut8.pal", palette);
       },
       100, "Runtime error 100: qvntut8.pal: file ends before the bytes to be read\n",
       "read 768 -> 100"},
      {"short background",
       [](const auto& d) {
         test::Bytes bkg = test::ReadBytes(d / "bkg.vga");
         bkg.pop_back();
         test::WriteBytes(d / "bkg.vga", bkg);
       },
       100, "Runtime error 100: bkg.vga: file ends before the bytes to be read\n",
       "read 64000 -> 100"},
  };
  for (const Case& c : cases) {
    // Writes the files anew before each case, since the damage of the case before would otherwise
    // stop the program earlier, at another file.
    WriteDataSet(dir.path());
    c.damage(dir.path());
    auto platform = Start();
    EXPECT_EQ(RunProgram(), c.code) << c.name;
    EXPECT_EQ(platform->errors, c.report) << c.name;
    EXPECT_EQ(platform->modes, (std::vector<uint8_t>{VideoModeGraphics, VideoModeText})) << c.name;
    EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler()) << c.name;
    EXPECT_EQ(platform->PresentedFrames(), 0u) << c.name;
    ASSERT_GE(platform->calls.size(), 4u) << c.name;
    // The last four calls show the order of a stop: the failing call, the keyboard, the text mode
    // and only then the report, so that the message is not written while graphics mode is on. The
    // size check above keeps end() - 4 inside the list.
    const std::vector<std::string> tail(platform->calls.end() - 4, platform->calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{c.failedCall, "handler default", "mode 03h",
                                              "report"}))
        << c.name;
    EXPECT_EQ(platform->console.find("frames rendered"), std::string::npos) << c.name;
  }
}

TEST_F(DriverTest, ElapsedTicksAreTakenIn32BitArithmetic) {
  struct Case {
    std::vector<uint32_t> ticks;  // before the first frame, after the last
    int32_t elapsed;
  } cases[] = {
      {{1000, 1182}, 182},
      {{0xFFFFFFF0u, 0x00000010u}, 32},  // the counter wrapped during play
  };
  for (const Case& c : cases) {
    auto platform = Start();
    platform->ticks = c.ticks;
    EXPECT_EQ(RunProgram(), 0);
    // For the second case 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32, thus 32; a wider subtraction
    // would give a large negative number.
    EXPECT_EQ(ElapsedTicks, c.elapsed);
    EXPECT_TRUE(platform->console.ends_with(Joined(StatisticsLines(1, c.elapsed))));
  }
}

// A door straight ahead of the start position, in reach: Space pressed while loading
// is dropped; pressed during play it opens the door in that pass, before the doors
// advance, however often it was pressed.
TEST_F(DriverTest, SpaceOpensTheDoorAheadOnceInThePassItArrives) {
  LevelMapRecord level = test::ClosedLevel();
  test::Cell(level, 7, 5) = 5;
  // Code 57 is Space pressed and 185 its release. The last case shows that a press dropped while
  // loading does not keep a later one from working.
  struct Case {
    const char* keys;
    int doorsAfterFirstPass;
  } cases[] = {
      {"0 57\n", 0},
      {"1 57\n", 1},
      {"1 57 57 57\n", 1},
      {"1 57 185 57 185\n", 1},
      {"0 57\n1 57\n", 1},
  };
  for (const Case& c : cases) {
    WriteDataSet(dir.path(), level);
    auto platform = Start();
    platform->SetDemo(ParseKeyScript(c.keys, "keys"));
    bool checked = false;
    RunHooks hooks;
    hooks.afterPass = [&] {
      // Only the first pass counts: where a key comes in frame 1 the script runs on for another
      // pass, in which the door would have moved further.
      if (FrameCount != 1) return;
      checked = true;
      // A failed assertion leaves only this hook, not the test; the program still runs to its end.
      ASSERT_EQ(DoorCount, c.doorsAfterFirstPass) << c.keys;
      if (DoorCount == 1) {
        EXPECT_EQ(Doors[1].CellX, 7);
        EXPECT_EQ(Doors[1].CellY, 5);
        // A door opens at slide 0 and moves by 4 in a pass. Were the doors advanced before the key
        // was handled, the slide would still be 0 here.
        EXPECT_EQ(Doors[1].Slide, 4) << "advanced once in the pass it was opened";
      }
    };
    EXPECT_EQ(RunProgram(hooks), 0);
    // Without this flag the test would pass even if the hook never ran.
    EXPECT_TRUE(checked) << c.keys;
  }
}

TEST_F(DriverTest, OutOfMemoryStopsWith203) {
  struct Case {
    size_t available;
    bool graphics;  // whether the failure came after the graphics mode was set
    const char* lastLine;  // each progress line comes before the work it announces
  } cases[] = {
      {15368 * 2, false, "Calculating Tangens table\n"},  // the third table block does not fit
      {3 * 15368 + 18102 + 7684, false, "Calculating Floor Cosinus Table\n"},
      {3 * 15368 + 18102 + 2 * 7684 + 1000, true, "Done calculating tables...\n"},  // the page
  };
  for (const Case& c : cases) {
    auto platform = Start();
    // The limit belongs to this platform, so it has to be set after Start and before the run.
    platform->SetMemoryAvailable(c.available);
    EXPECT_EQ(RunProgram(), 203);
    EXPECT_EQ(platform->errors, "Runtime error 203: out of memory\n");
    EXPECT_EQ(!platform->modes.empty(), c.graphics);
    EXPECT_TRUE(platform->console.ends_with(c.lastLine)) << c.lastLine;
    EXPECT_EQ(platform->VideoMode(), VideoModeText);
    EXPECT_EQ(platform->KeyboardHandler(), Platform::DefaultKeyboardHandler());
  }
}

TEST_F(DriverTest, KeysHeldWhileLoadingAreInEffectAtTheFirstPass) {
  auto platform = Start();
  platform->SetDemo(ParseKeyScript("0 72 23\n", "keys"));
  bool checked = false;
  RunHooks hooks;
  hooks.afterPass = [&] {
    if (FrameCount == 1) {
      EXPECT_EQ(MoveInput.load(), 1);
      EXPECT_TRUE(IceMode);
      // The ice switch has to change the floor picture together with the mode, already in the
      // first pass.
      EXPECT_EQ(FloorTexture, FloorSlotIcy);
      checked = true;
    }
  };
  EXPECT_EQ(RunProgram(hooks), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace qvn

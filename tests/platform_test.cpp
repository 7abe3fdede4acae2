#include "platform/platform.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "tests/support/test_data.h"
#include "tools/formats/key_script_file.h"

namespace qvn {
namespace {

using test::Bytes;
using test::TempDir;

TEST(ColourRegisters, IndexThenThreeLevelsPerEntryWithAutoIncrement) {
  HeadlessPlatform p;
  p.WriteDacIndex(10);
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 7}) p.WriteDacData(v);
  EXPECT_EQ(p.Dac(10).red, 1);
  EXPECT_EQ(p.Dac(10).blue, 3);
  EXPECT_EQ(p.Dac(11).green, 5);
  EXPECT_EQ(p.Dac(12).red, 7);
  // A new index restarts at red, even in the middle of an entry.
  p.WriteDacIndex(12);
  p.WriteDacData(40);
  EXPECT_EQ(p.Dac(12).red, 40);
  EXPECT_EQ(p.Dac(12).green, 0);
  // The last entry wraps to the first; levels keep their low six bits.
  p.WriteDacIndex(255);
  for (uint8_t v : {63, 64, 255, 9}) p.WriteDacData(v);
  EXPECT_EQ(p.Dac(255).red, 63);
  EXPECT_EQ(p.Dac(255).green, 0);
  EXPECT_EQ(p.Dac(255).blue, 63);
  EXPECT_EQ(p.Dac(0).red, 9);
}

TEST(ColourRegisters, EveryDataWriteCountsSoThatABackendKnowsItsColoursAreStale) {
  HeadlessPlatform p;
  const uint32_t start = p.DacWrites();
  p.WriteDacIndex(3);
  EXPECT_EQ(p.DacWrites(), start) << "the index alone changes no colour";
  for (uint8_t v : {1, 2, 3, 4}) p.WriteDacData(v);
  EXPECT_EQ(p.DacWrites(), start + 4);
  // Writing a level a register already holds still counts: nothing is compared.
  p.WriteDacIndex(3);
  p.WriteDacData(1);
  EXPECT_EQ(p.DacWrites(), start + 5);
}

TEST(Files, OpenReadCloseWithErrorNumbers) {
  TempDir dir;
  test::WriteBytes(dir / "data.bin", {1, 2, 3, 4, 5});
  test::WriteBytes(dir / "Mixed.VGA", {7});
  HeadlessPlatform p;
  p.SetDataDirectory(dir.path());
  int h = 0;
  uint8_t buf[8] = {};
  ASSERT_EQ(p.OpenFile("data.bin", h), 0);
  EXPECT_EQ(p.ReadFile(h, buf, 3), 0);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(p.ReadFile(h, buf, 3), ErrorReadPastEnd);  // only two bytes left
  EXPECT_EQ(p.CloseFile(h), 0);
  EXPECT_EQ(p.OpenFile("missing.bin", h), ErrorFileNotFound);
  EXPECT_EQ(p.OpenFile("", h), ErrorFileNotFound);
  EXPECT_EQ(p.OpenFile(".", h), ErrorFileNotFound);  // a directory is no file
  // Names differing only in case find the file.
  ASSERT_EQ(p.OpenFile("mixed.vga", h), 0);
  EXPECT_EQ(p.ReadFile(h, buf, 1), 0);
  EXPECT_EQ(buf[0], 7);
  // Only the first 79 characters of a name count.
  const std::string name(79, 'n');
  test::WriteBytes(dir / name, {9});
  EXPECT_EQ(p.OpenFile(name + "tail", h), 0);
}

TEST(Memory, BlocksUpTo64000WithinWhatIsAvailable) {
  HeadlessPlatform p;
  EXPECT_EQ(p.AllocateBlock(64001), nullptr);
  void* big = p.AllocateBlock(64000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(big)[63999], 0);  // blocks start zeroed
  p.SetMemoryAvailable(1000);
  EXPECT_EQ(p.AllocateBlock(1001), nullptr);
  void* small = p.AllocateBlock(600);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(p.AllocateBlock(600), nullptr);
  p.ReleaseBlock(small, 600);
  EXPECT_NE(p.AllocateBlock(600), nullptr);
  EXPECT_EQ(p.BlocksInUse(), 2u);
}

// 18.2 ticks a second exactly: tick n begins at n × 10 / 182 seconds, and the
// count is 32 bits wide.
TEST(TickCounter, CountsWholeTicksAtExactly18Point2ASecond) {
  const std::pair<uint64_t, uint32_t> cases[] = {
      {0, 0},
      {54945054, 0},            // 10 / 182 s is 54945054.9... ns
      {54945055, 1},
      {1'000'000'000, 18},
      {5'000'000'000, 91},      // exactly 91 ticks in 5 s
      {4'999'999'999, 90},
      {10'000'000'000, 182},
      {235'987'214'065'934'065, 4294967295u},
      {235'987'214'065'934'066, 0},   // 2^32 ticks: the count wraps
      {UINT64_MAX, 723293053},        // 335730742141 ticks, modulo 2^32
  };
  for (auto [ns, ticks] : cases) EXPECT_EQ(TicksIn(ns), ticks) << ns;
}

TEST(CommandLine, FirstArgumentOnlyAndAtMost255Characters) {
  HeadlessPlatform p;
  EXPECT_EQ(p.FirstArgument(), "");
  p.SetArguments({"-nofloor", "two"});
  EXPECT_EQ(p.FirstArgument(), "-nofloor");
  p.SetArguments({std::string(300, 'a')});
  EXPECT_EQ(p.FirstArgument(), std::string(255, 'a'));
}

std::vector<uint8_t> seen;
void Collect(uint8_t code) { seen.push_back(code); }

// The console's key wait only sees presses that arrived while no other handler was in place.
struct ConsoleProbe final : Platform {
  using Platform::TakeQueuedKey;
};

TEST(KeyboardHandler, OnlyThePlatformsOwnHandlerQueuesPressesForTheConsole) {
  seen.clear();
  ConsoleProbe p;
  InstallPlatform(&p);
  struct Case {
    std::vector<uint8_t> codes;
    int queued;
  } cases[] = {
      {{0x1C}, 1},                    // a press
      {{0x1C, 0x9C, 0x39, 0xB9}, 2},  // two presses and their releases
      {{0xE0, 0x48, 0xE0, 0xC8}, 1},  // a cursor key: the prefix is no key
      {{0x9C}, 0},
  };
  for (const Case& c : cases) {
    for (uint8_t code : c.codes) p.DeliverScanCode(code);
    int queued = 0;
    while (p.TakeQueuedKey()) ++queued;
    EXPECT_EQ(queued, c.queued) << ::testing::PrintToString(c.codes);
  }
  // While a handler of its own is installed, presses go to it alone.
  KeyHandler previous = p.SetKeyboardHandler(&Collect);
  EXPECT_EQ(previous, Platform::DefaultKeyboardHandler());
  p.DeliverScanCode(0x01);
  EXPECT_EQ(p.SetKeyboardHandler(previous), &Collect);
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x01}));
  EXPECT_FALSE(p.TakeQueuedKey());
}

TEST(DemoPlayback, DeliversEachFrameAfterItsPresentationAndRecordsWhatArrived) {
  seen.clear();
  HeadlessPlatform p;
  p.SetDemo(ParseKeyScript("0 72\n2 200 75\n", "k"));
  p.SetRecording(true);
  p.DeliverScanCode(0x39);  // before the handler: the console's, not recorded
  EXPECT_TRUE(seen.empty());
  p.SetKeyboardHandler(&Collect);
  EXPECT_EQ(seen, (std::vector<uint8_t>{72}));
  p.PresentVideoMemory();
  EXPECT_EQ(seen.size(), 1u);
  p.PresentVideoMemory();
  EXPECT_EQ(seen, (std::vector<uint8_t>{72, 200, 75}));
  p.PresentVideoMemory();  // the frame after the last one named brings Esc
  EXPECT_EQ(seen.back(), ScanEscPress);
  p.PresentVideoMemory();
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(p.Recorded(), ParseKeyScript("0 72\n2 200 75\n3 1\n", "k"));
}

TEST(DemoPlayback, AScriptWithItsOwnEscGetsNoOther) {
  seen.clear();
  HeadlessPlatform p;
  p.SetDemo(ParseKeyScript("1 1 129\n", "k"));
  p.SetKeyboardHandler(&Collect);
  for (int i = 0; i < 4; ++i) p.PresentVideoMemory();
  EXPECT_EQ(seen, (std::vector<uint8_t>{1, 129}));
}

TEST(DemoPlayback, AScriptMadeOutOfFrameOrderPlaysEachFrameInItsOwnOrder) {
  seen.clear();
  HeadlessPlatform p;
  KeyScript script;
  script.events = {{2, 75}, {1, 72}, {2, 77}, {0, 23}, {1, 200}};
  p.SetDemo(script);
  p.SetKeyboardHandler(&Collect);
  for (int i = 0; i < 3; ++i) p.PresentVideoMemory();
  EXPECT_EQ(seen, (std::vector<uint8_t>{23, 72, 200, 75, 77, ScanEscPress}));
}

TEST(FrameDump, WritesEveryFrameAndThePaletteOfTheFirst) {
  TempDir dir;
  HeadlessPlatform p;
  p.SetDumpDirectory(dir.path());
  p.WriteDacIndex(1);
  for (uint8_t v : {10, 20, 30}) p.WriteDacData(v);
  p.VideoMemory()[0] = 5;
  p.VideoMemory()[63999] = 6;
  p.PresentVideoMemory();
  p.WriteDacIndex(1);
  p.WriteDacData(63);  // after frame 1: not in the dump
  p.VideoMemory()[0] = 8;
  p.PresentVideoMemory();
  const Bytes first = test::ReadBytes(dir / "000001.raw");
  ASSERT_EQ(first.size(), 64000u);
  EXPECT_EQ(first[0], 5);
  EXPECT_EQ(first[63999], 6);
  EXPECT_EQ(test::ReadBytes(dir / "000002.raw")[0], 8);
  const Bytes dac = test::ReadBytes(dir / "palette.dac");
  ASSERT_EQ(dac.size(), 768u);
  EXPECT_EQ((Bytes{dac[3], dac[4], dac[5]}), (Bytes{10, 20, 30}));
}

}  // namespace
}  // namespace qvn

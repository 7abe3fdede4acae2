#include "world/level.h"

#include <gtest/gtest.h>

#include "platform/run_error.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

using test::Cell;

class LevelTest : public ::testing::Test {
 protected:
  void Load(const test::Bytes& bytes) {
    test::WriteBytes(dir / "qvntut8.map", bytes);
    platform = test::InstallHeadless(dir.path());
    LoadLevel();
  }
  test::TempDir dir;
  std::unique_ptr<test::CapturePlatform> platform;
};

TEST_F(LevelTest, CellsAreXMajorWithYRunningFastest) {
  // The grid follows the seven 256-byte names; offsets as in the file format.
  test::Bytes bytes(LevelFileSize, 0);
  bytes[2931] = 3;   // cell (12, 40)
  bytes[1792] = 1;   // cell (1, 1)
  bytes[1793] = 4;   // cell (1, 2): y runs fastest
  bytes[11791] = 2;  // cell (100, 100), the file's last byte
  const char name[] = "\x09" "brick.vga";
  std::copy(name, name + 10, bytes.begin() + 256);  // entry 2
  bytes.resize(LevelFileSize + 50, 0xFF);            // longer files are fine
  Load(bytes);
  EXPECT_EQ(Grid(12, 40), 3);
  EXPECT_EQ(Grid(40, 12), 0);
  EXPECT_EQ(Grid(1, 1), 1);
  EXPECT_EQ(Grid(1, 2), 4);
  EXPECT_EQ(Grid(2, 1), 0);
  EXPECT_EQ(Grid(100, 100), 2);
  EXPECT_EQ(TextureName(1), "");
  EXPECT_EQ(TextureName(2), "brick.vga");
}

TEST(Coordinates, TheGridRunsFromOneToOneHundred) {
  EXPECT_TRUE(InGrid(1, 100));
  EXPECT_TRUE(InGrid(100, 1));
  EXPECT_FALSE(InGrid(0, 5));
  EXPECT_FALSE(InGrid(101, 5));
  EXPECT_FALSE(InGrid(5, 101));
}

TEST_F(LevelTest, ACodeAboveEightIsRejectedNamingTheFirstSuchCell) {
  LevelMapRecord level = test::ClosedLevel();
  Cell(level, 30, 2) = 200;
  Cell(level, 12, 40) = 9;
  try {
    Load(test::LevelBytes(level));
    FAIL() << "accepted";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code, 1);
    // Worded like the file errors, with the exit code as its number.
    EXPECT_STREQ(e.what(), "Runtime error 1: qvntut8.map: cell (12, 40) holds code 9; cell codes go from 0 to 8");
  }
}

TEST_F(LevelTest, ShortAndMissingFilesStopWithTheirErrorNumbers) {
  try {
    Load(test::Bytes(LevelFileSize - 1, 0));
    FAIL() << "accepted";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code, 100);
  }
  // A new platform closes the file the failed read left open: Windows
  // removes no open file.
  platform = test::InstallHeadless(dir.path());
  std::filesystem::remove(dir / "qvntut8.map");
  try {
    LoadLevel();
    FAIL() << "accepted";
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code, 2);
  }
}

}  // namespace
}  // namespace qvn

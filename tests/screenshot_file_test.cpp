// F12's file: written under the first free name of its frame, never over
// another file, and a failure said with its reason.
#include "platform/window/screenshot_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/test_data.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

TEST(ScreenshotFile, TakesTheFirstFreeNameAndLeavesEveryOtherFileAlone) {
  test::TempDir dir;
  const std::vector<uint8_t> picture = {1, 2, 3, 4};
  test::WriteBytes(dir / "qvntut8-000005.png", {9});
  test::WriteBytes(dir / "qvntut8-000005-2.png", {8});

  const SavedScreenshot third = WriteScreenshot(dir.path(), 5, picture);
  EXPECT_EQ(third.error, "");
  EXPECT_EQ(third.path, dir / "qvntut8-000005-3.png");
  EXPECT_EQ(test::ReadBytes(third.path), picture);
  EXPECT_EQ(test::ReadBytes(dir / "qvntut8-000005.png"), test::Bytes{9});
  EXPECT_EQ(test::ReadBytes(dir / "qvntut8-000005-2.png"), test::Bytes{8});

  const SavedScreenshot other = WriteScreenshot(dir.path(), 6, picture);
  EXPECT_EQ(other.path, dir / "qvntut8-000006.png");
  // A link is a name taken like any other: its target is not written.
  fs::create_symlink(dir / "elsewhere", dir / "qvntut8-000007.png");
  EXPECT_EQ(WriteScreenshot(dir.path(), 7, picture).path, dir / "qvntut8-000007-2.png");
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  // Said as a whole path, however the directory was named.
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  const SavedScreenshot relative = WriteScreenshot(".", 6, picture);
  fs::current_path(here);
  EXPECT_EQ(relative.path, dir / "qvntut8-000006-2.png");
}

TEST(ScreenshotFile, AFailureSaysWhereAndWhy) {
  test::TempDir dir;
  const SavedScreenshot missing = WriteScreenshot(dir / "gone", 1, {1});
  EXPECT_TRUE(missing.path.empty());
  EXPECT_EQ(missing.error, (dir / "gone").string() + ": No such file or directory");

  if (geteuid() != 0) {  // root writes anywhere
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const SavedScreenshot locked = WriteScreenshot(dir / "locked", 1, {1});
    EXPECT_EQ(locked.error, (dir / "locked").string() + ": Permission denied");
    fs::permissions(dir / "locked", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace qvn

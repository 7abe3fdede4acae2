// The content tools lose no work: assets keeps files the user changed, an
// output is never the input it was made from, and a write replaces the whole
// file or nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/tool_inputs.h"
#include "tools/art/default_data_set.h"
#include "tools/formats/file_bytes.h"
#include "tools/pictures/png_image.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

// stat follows symbolic links, so this is the inode of the file a link leads to. The struct starts
// zeroed and the result of stat is not looked at, so a missing file gives 0 rather than a failure.
ino_t InodeOf(const fs::path& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  return st.st_ino;
}

// Names only, of this one directory: a link counts under its own name, and neither contents nor
// subdirectories are looked into. The set makes two listings comparable whatever order the
// directory yields its entries in.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(AssetsTool, KeepsFilesThatDifferUnlessForced) {
  test::TempDir dir;
  ASSERT_EQ(test::RunTool(QVNTOOL_PATH, {"assets", "set"}, dir.path()).exitCode, 0);
  const fs::path set = dir / "set";
  // Files that already hold the right bytes are not written again.
  const ino_t palette = InodeOf(set / "qvntut8.pal");
  test::ToolRun again = test::RunTool(QVNTOOL_PATH, {"assets", "set"}, dir.path());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  // Equal bytes would not show a needless rewrite. A file replaced by a new one while the old
  // still stands has another inode number, so the same number means the palette was left in place.
  EXPECT_EQ(InodeOf(set / "qvntut8.pal"), palette);

  // The user's own level and texture, and a file gone missing.
  const test::Bytes mine = test::LevelBytes(test::ClosedLevel());
  // A well-formed level, so it is the difference from the default set that stops the run, not a
  // broken file.
  test::WriteBytes(set / "qvntut8.map", mine);
  test::WriteBytes(set / "brick.vga", test::Bytes{0, 0, 0, 0, 7});
  // The missing file gets no line in the refusal below. It would be made again if the run went
  // ahead, so its absence afterwards shows that the two differing files held back the whole set.
  fs::remove(set / "bkg.vga");
  test::ToolRun refused = test::RunTool(QVNTOOL_PATH, {"assets", "set"}, dir.path());
  EXPECT_EQ(refused.exitCode, 1);
  // Both files are named in one run; the tool does not stop at the first that differs.
  EXPECT_EQ(refused.err,
            "qvntool: set/qvntut8.map: differs from the default data set; not overwritten without --force\n"
            "qvntool: set/brick.vga: differs from the default data set; not overwritten without --force\n");
  EXPECT_EQ(test::ReadBytes(set / "qvntut8.map"), mine);
  EXPECT_FALSE(fs::exists(set / "bkg.vga")) << "a refused run writes nothing";

  test::ToolRun forced = test::RunTool(QVNTOOL_PATH, {"assets", "--force", "set"}, dir.path());
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  for (const tool::DataFile& f : tool::DefaultDataSet()) EXPECT_EQ(test::ReadBytes(set / f.name), f.bytes) << f.name;
  // The loop above has found each default name present, so an equal count leaves no room for any
  // further entry.
  EXPECT_EQ(Listing(set).size(), tool::DefaultDataSet().size()) << "no temporary file is left";
}

TEST(ContentTools, RefuseToWriteOverTheirInput) {
  test::TempDir dir;
  const fs::path d = dir.path();
  test::WriteToolInputs(d);
  tool::WritePng(d / "in.png", tool::RgbImage{2, 1, {1, 2, 3, 4, 5, 6}});
  test::WriteBytes(d / "in.vga", test::PictureBytes(2, 1, [](int x, int) { return static_cast<uint8_t>(x); }));
  fs::create_symlink("l.txt", d / "link.txt");
  // A hard link is a second name for the same inode and is no symbolic link, so neither comparing
  // paths nor resolving links would show that these two are one file.
  fs::create_hard_link(d / "l.map", d / "hard.map");
  fs::create_directory(d / "sub");
  // A relative target is resolved from the directory of the link, so from sub this leads to p.pal
  // one level up.
  fs::create_symlink("../p.pal", d / "sub" / "pal-link");

  struct Case {
    std::vector<std::string> args;
    // Both paths as the message must spell them, which is as the arguments gave them: "./l.txt" is
    // not shortened and "link.txt" is not resolved.
    std::string output, input;
  };
  const Case cases[] = {
      {{"map", "compile", "l.txt", "-o", "l.txt"}, "l.txt", "l.txt"},
      {{"map", "compile", "l.txt", "-o", "link.txt"}, "link.txt", "l.txt"},
      {{"map", "compile", "link.txt", "-o", "./l.txt"}, "./l.txt", "link.txt"},
      {{"map", "show", "l.map", "-o", "hard.map"}, "hard.map", "l.map"},
      {{"picture", "import", "in.png", "--palette", "p.pal", "-o", "in.png"}, "in.png", "in.png"},
      {{"picture", "import", "in.png", "--palette", "p.pal", "-o", "sub/pal-link"}, "sub/pal-link", "p.pal"},
      {{"picture", "export", "in.vga", "--palette", "p.pal", "-o", "in.vga"}, "in.vga", "in.vga"},
  };
  const std::set<std::string> before = Listing(d);
  std::vector<test::Bytes> contents;
  // The loop after the runs goes through the same names in the same order, since contents is
  // matched to them by position alone.
  for (const char* f : {"l.txt", "l.map", "p.pal", "in.png", "in.vga"}) contents.push_back(test::ReadBytes(d / f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " -o " + c.output);
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, c.args, d);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qvntool: " + c.output + ": is the same file as the input " + c.input +
                           "; writing it would destroy the input\n");
  }
  EXPECT_EQ(Listing(d), before);
  size_t i = 0;
  for (const char* f : {"l.txt", "l.map", "p.pal", "in.png", "in.vga"}) EXPECT_EQ(test::ReadBytes(d / f), contents[i++]) << f;
  // Had the tool put a regular file in place of the link, the listing would be the same and l.txt
  // untouched, so this needs a check of its own.
  EXPECT_TRUE(fs::is_symlink(d / "link.txt"));
  // A different file of the same content is no reason to refuse.
  fs::copy_file(d / "l.txt", d / "copy.txt");
  EXPECT_EQ(test::RunTool(QVNTOOL_PATH, {"map", "compile", "l.txt", "-o", "copy.txt"}, d).exitCode, 0);
}

TEST(FileWrites, ReplaceTheFileALinkNamesAndKeepItsMode) {
  test::TempDir dir;
  const fs::path d = dir.path();
  test::WriteBytes(d / "target", test::Bytes{1, 2, 3});
  // 0640 is not what a new file gets under the usual mask of 022, which is 0644, so a replacement
  // that forgot to copy the mode would be noticed.
  chmod((d / "target").c_str(), 0640);
  fs::create_symlink("target", d / "link");
  tool::WriteFileBytes(d / "link", test::Bytes{9, 8});
  EXPECT_TRUE(fs::is_symlink(d / "link"));
  EXPECT_EQ(test::ReadBytes(d / "target"), (test::Bytes{9, 8}));
  struct stat st {};
  stat((d / "target").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new file gets the permissions a plain write would give it.
  const mode_t mask = umask(022);
  // The mask is fixed so that the result does not depend on who runs the test: 0666 without the
  // bits of 022 is 0644. It belongs to the whole process, hence it is put back straight after the
  // write.
  tool::WriteFileBytes(d / "new", test::Bytes{5});
  umask(mask);
  stat((d / "new").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Listing(d), (std::set<std::string>{"link", "new", "target"}));

  // Devices and FIFOs are written in place; /dev/null swallows it and stays a device.
  EXPECT_NO_THROW(tool::WriteFileBytes("/dev/null", test::Bytes{1}));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace qvn

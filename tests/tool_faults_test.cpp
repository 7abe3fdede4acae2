// The content tools under faults of the machine: a full disk, a read-only
// directory, outputs that are directories or FIFOs, inputs that are FIFOs,
// directories or devices. Each run ends at once with one line and a non-zero
// exit, and leaves every file as it was: no partial output, no temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/support/private_mount.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/tool_inputs.h"
#include "tools/art/default_data_set.h"
#include "tools/pictures/png_image.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

// Every entry under `root`: its kind, and for a regular file its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) tree[name] = "link to " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file()) {
      test::Bytes b = test::ReadBytes(it->path());
      tree[name] = std::string(b.begin(), b.end());
    } else if (it->is_directory()) tree[name] = "directory";
    else tree[name] = "special";
  }
  return tree;
}

enum class Needs { Nothing, FullDisk, ReadOnlyDirectory };

struct Fault {
  const char* what;
  std::vector<std::string> args;
  std::string line;     // how standard error starts; it is one line
  Needs needs = Needs::Nothing;
  // The run may leave whole files of the default data set behind (assets on a full disk).
  bool defaultFilesAllowed = false;
};

TEST(ToolFaults, EachFaultIsOneLineANonZeroExitAndNoPartialFile) {
  test::TempDir dir;
  const fs::path d = dir.path();
  test::WriteToolInputs(d);
  // Noise, so that its PNG does not fit the full disk either.
  test::WriteBytes(d / "noise.vga", test::PictureBytes(320, 200, [](int x, int y) {
                     return static_cast<uint8_t>((x * 2654435761u + y * 40503u) >> 13);
                   }));
  tool::WritePng(d / "in.png", tool::RgbImage{2, 2, test::Bytes(12, 200)});
  fs::create_directories(d / "sub" / "qvntut8.map");
  fs::create_symlink("/dev/zero", d / "zero.map");
  fs::create_symlink("/dev/urandom", d / "noise.png");
  mkfifo((d / "fifo").c_str(), 0644);
  // A full disk: 12 KB, a third of it taken by an old output file that must survive.
  fs::create_directory(d / "full");
  const bool full = test::MountTmpfs(d / "full", 12 * 1024);
  if (full) test::WriteBytes(d / "full" / "old.map", test::Bytes(100, 'o'));
  // A read-only directory holding an old output: a read-only mount, or else
  // a directory without write permission and the tools run as nobody.
  fs::create_directory(d / "ro");
  bool readOnly = test::MountTmpfs(d / "ro", 64 * 1024);
  test::WriteBytes(d / "ro" / "old.map", test::Bytes(100, 'o'));
  bool asNobody = false;
  if (readOnly) {
    readOnly = test::RemountReadOnly(d / "ro");
  } else {
    chmod(d.c_str(), 0755);
    chmod((d / "ro").c_str(), 0555);
    asNobody = readOnly = true;
    if (geteuid() != 0) asNobody = false;  // permissions already count
  }

  const Fault faults[] = {
      {"disk full", {"map", "compile", "l.txt", "-o", "full/old.map"},
       "qvntool: full/old.map: cannot write: no space left on device", Needs::FullDisk},
      {"disk full, a new file", {"picture", "export", "noise.vga", "--palette", "p.pal", "-o", "full/new.png"},
       "qvntool: full/new.png: cannot write: no space left on device", Needs::FullDisk},
      {"disk full, a data set", {"assets", "full/set"}, "qvntool: full/set/", Needs::FullDisk, true},
      {"/dev/full", {"map", "show", "l.map", "-o", "/dev/full"},
       "qvntool: /dev/full: cannot write: no space left on device"},
      {"read-only directory", {"map", "compile", "l.txt", "-o", "ro/new.map"}, "qvntool: ro/new.map: cannot write: ",
       Needs::ReadOnlyDirectory},
      {"read-only file's directory", {"map", "compile", "l.txt", "-o", "ro/old.map"},
       "qvntool: ro/old.map: cannot write: ", Needs::ReadOnlyDirectory},
      {"read-only directory, a data set", {"assets", "ro/set"}, "qvntool: ro/set: cannot make the directory: ",
       Needs::ReadOnlyDirectory},
      {"output is a directory", {"map", "compile", "l.txt", "-o", "sub"}, "qvntool: sub: is a directory"},
      {"PNG output is a directory", {"picture", "export", "noise.vga", "--palette", "p.pal", "-o", "sub"},
       "qvntool: sub: is a directory"},
      {"a data set file is a directory", {"assets", "sub"}, "qvntool: sub/qvntut8.map: is a directory"},
      {"output FIFO without a reader", {"map", "show", "l.map", "-o", "fifo"},
       "qvntool: fifo: cannot write: no process reads the FIFO"},
      {"input FIFO", {"map", "compile", "fifo", "-o", "out.map"}, "qvntool: fifo: is a FIFO, not a regular file"},
      {"palette FIFO", {"picture", "import", "in.png", "--palette", "fifo", "-o", "out.vga"},
       "qvntool: fifo: is a FIFO, not a regular file"},
      {"input directory", {"map", "show", "sub"}, "qvntool: sub: is a directory"},
      {"input link to /dev/zero", {"map", "show", "zero.map", "-o", "out.txt"},
       "qvntool: zero.map: is a character device, not a regular file"},
      {"PNG link to /dev/urandom", {"picture", "import", "noise.png", "--palette", "p.pal", "-o", "out.vga"},
       "qvntool: noise.png: is a character device, not a regular file"},
  };
  std::vector<std::string> skipped;
  std::set<std::string> defaults;
  for (const tool::DataFile& f : tool::DefaultDataSet()) defaults.insert(f.name);
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    if ((f.needs == Needs::FullDisk && !full) || (f.needs == Needs::ReadOnlyDirectory && !readOnly)) {
      skipped.push_back(f.what);
      continue;
    }
    const bool nobody = asNobody && f.needs == Needs::ReadOnlyDirectory;
    const auto before = Tree(d);
    test::ToolRun run = test::RunTool(QVNTOOL_PATH, f.args, d, {.timeoutSeconds = 20, .asNobody = nobody});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(f.line, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    auto after = Tree(d);
    if (f.defaultFilesAllowed) {
      // Whole files of the set may stand; none is cut short and no other file appears.
      for (const tool::DataFile& file : tool::DefaultDataSet()) {
        auto it = after.find("full/set/" + file.name);
        if (it == after.end()) continue;
        EXPECT_EQ(it->second, std::string(file.bytes.begin(), file.bytes.end())) << file.name;
        after.erase(it);
      }
      after.erase("full/set");
    }
    EXPECT_EQ(after, before);
  }
  test::Unmount(d / "full");
  test::Unmount(d / "ro");
  chmod((d / "ro").c_str(), 0755);
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += " '" + s + "'";
    GTEST_SKIP() << "cannot make a full disk or a read-only directory here (a private tmpfs needs "
                    "CAP_SYS_ADMIN); not run:" << list;
  }
}

}  // namespace
}  // namespace qvn

// The content tools under faults of the machine: a full disk, a read-only
// directory, outputs that are directories or FIFOs, inputs that are FIFOs,
// directories or devices. Each run ends at once with one line and a non-zero
// exit, and leaves every file as it was: no partial output, no temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/private_mount.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/tool_inputs.h"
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
  // Room for some files of a data set but not for all, where an old set stands.
  fs::create_directories(d / "some");
  const bool some = full && test::MountTmpfs(d / "some", 96 * 1024);
  if (some) {
    fs::create_directory(d / "some" / "set");
    test::WriteBytes(d / "some" / "set" / "qvntut8.map", test::Bytes(100, 'o'));
  }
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
      // Not one file of the set, nor the directory made for it.
      {"disk full, a data set", {"assets", "full/set"}, "qvntool: full/set/", Needs::FullDisk},
      // The set is moved in only once it is whole: not one file of it, and the old ones as they were.
      {"disk full part way, a data set over an old one", {"assets", "--force", "some/set"},
       "qvntool: some/set/", Needs::FullDisk},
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
    EXPECT_EQ(Tree(d), before);
  }
  test::Unmount(d / "full");
  test::Unmount(d / "some");
  test::Unmount(d / "ro");
  chmod((d / "ro").c_str(), 0755);
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += " '" + s + "'";
    GTEST_SKIP() << "cannot make a full disk or a read-only directory here (a private tmpfs needs "
                    "CAP_SYS_ADMIN); not run:" << list;
  }
}

// Whether `pid` holds open a file of the output directory `dir` that is not
// yet in its place: an unnamed one (O_TMPFILE shows as "#N (deleted)") or a
// temporary one.
bool WritingInto(pid_t pid, const fs::path& dir) {
  std::error_code ec;
  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code gone;
    const fs::path target = fs::read_symlink(it->path(), gone);
    const std::string name = target.filename().string();
    if (!gone && !name.empty() && target.parent_path() == dir && (name[0] == '#' || name.starts_with(".qvntool-")))
      return true;
  }
  return false;
}

TEST(ToolFaults, KillNineLeavesNoHalfFileAndTheNextRunClearsWhatItLeft) {
  test::TempDir dir, capture;
  const fs::path d = dir.path();
  test::WriteToolInputs(d);
  tool::RgbImage noise{256, 256, test::Bytes(256 * 256 * 3)};
  for (size_t i = 0; i < noise.rgb.size(); ++i) noise.rgb[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
  tool::WritePng(d / "in.png", noise);
  const std::vector<std::string> args = {"picture", "import", "in.png", "--palette", "p.pal", "-o", "out.vga"};
  // The whole new file, and how long a run takes to make it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(test::RunTool(QVNTOOL_PATH, args, d).exitCode, 0);
  const auto runTime = std::chrono::steady_clock::now() - start;
  const test::Bytes whole = test::ReadBytes(d / "out.vga");
  const test::Bytes old = {'o', 'l', 'd'};
  test::WriteBytes(d / "out.vga", old);
  // Debris of a process that is gone, and a temporary file of one that is not (this test's).
  pid_t gone;
  {
    test::ChildProcess child({{"/bin/true"}, d, {}, {}, "", capture / "out", capture / "err"});
    gone = child.pid();
    child.Wait();
  }
  const std::string stale = ".qvntool-" + std::to_string(gone) + "-stale1";
  const std::string live = ".qvntool-" + std::to_string(getpid()) + "-live01";
  test::WriteBytes(d / stale, test::Bytes(10, 's'));
  test::WriteBytes(d / live, test::Bytes(10, 'l'));
  const std::set<std::string> inputs = {"l.txt", "l.map", "p.pal", "in.png", "out.vga", stale, live};

  std::vector<std::string> argv = {QVNTOOL_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  constexpr int Runs = 40;
  // A run killed before it has cleared what the runs before it left leaves
  // their debris too: only the last full run must clear all of it.
  std::vector<std::string> killed;
  for (int i = 0; i < Runs; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    test::ChildProcess child({argv, d, {}, {}, "", capture / "out", capture / "err"});
    // Kill points spread over a run, and every other one right in the write.
    if (i % 2 == 0) std::this_thread::sleep_for(runTime * i / Runs);
    else
      test::AwaitTrue([&] { return WritingInto(child.pid(), d); }, std::chrono::seconds(10),
                      std::chrono::milliseconds(0));
    kill(child.pid(), SIGKILL);
    child.Wait();
    killed.push_back(".qvntool-" + std::to_string(child.pid()) + "-");
    const test::Bytes now = test::ReadBytes(d / "out.vga");
    EXPECT_TRUE(now == old || now == whole) << now.size() << " bytes";
    // Anything else there is named for a killed process, for the next run to clear.
    for (const fs::directory_entry& e : fs::directory_iterator(d)) {
      const std::string name = e.path().filename().string();
      if (!inputs.count(name)) {
        const auto named = [&](const std::string& prefix) { return name.starts_with(prefix); };
        EXPECT_TRUE(std::any_of(killed.begin(), killed.end(), named)) << name;
      }
    }
  }
  ASSERT_EQ(test::RunTool(QVNTOOL_PATH, args, d).exitCode, 0);
  EXPECT_EQ(test::ReadBytes(d / "out.vga"), whole);
  std::set<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(d)) left.insert(e.path().filename().string());
  std::set<std::string> expected = inputs;
  expected.erase(stale);
  EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace qvn

// `qvntool check` on arbitrary data sets: a small sound data set changed by
// the input, a chunk at a time. Whatever the files, the check answers with
// one line per finding naming a file of the set, errors before warnings; and
// a set it finds no error in is one the program loads without stopping.
//
// A chunk: OP FILE OFFSET(3 bytes, little-endian) LENGTH BYTES...; OP % 5 is
// 0 write BYTES at OFFSET, 1 cut the file to OFFSET bytes, 2 remove it,
// 3 put a directory in its place, 4 put a FIFO there. FILE % 11 picks the
// level, the palette, the four walls, the four other textures or the background.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/headless.h"
#include "platform/run_error.h"
#include "shell/driver.h"
#include "tools/checks/data_check.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/texture_slots.h"

using namespace qvn;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

const char* const Names[] = {"qvntut8.map", "qvntut8.pal", "wall1.vga",   "wall2.vga",   "wall3.vga",  "wall4.vga",
                             "QVNTEX5.VGA", "QVNTEX6.VGA", "QVNTEX7.VGA", "QVNTEX8.VGA", "bkg.vga"};
constexpr size_t FileCount = sizeof Names / sizeof Names[0];

Bytes Picture(int width, int height, int seed) {
  Bytes b = {static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
             static_cast<uint8_t>((height - 1) & 0xFF), static_cast<uint8_t>((height - 1) >> 8)};
  for (int i = 0; i < width * height; ++i) b.push_back(static_cast<uint8_t>(i * 7 + seed));
  return b;
}

// A closed level with a doorway east of the start room, and its pictures.
const std::vector<Bytes>& SoundSet() {
  static const std::vector<Bytes> set = [] {
    LevelMapRecord level;
    std::memset(&level, 0, sizeof level);
    for (int entry = 1; entry <= 4; ++entry) SetTextureName(level, entry, "wall" + std::to_string(entry) + ".vga");
    auto at = [&level](int x, int y) -> uint8_t& { return level.Cells[x - 1][y - 1]; };
    for (int i = 1; i <= GridSize; ++i) at(i, 1) = at(i, GridSize) = at(1, i) = at(GridSize, i) = 1;
    for (int y = 2; y < GridSize; ++y) at(20, y) = 2;
    at(20, 6) = CellDoor;
    at(30, 30) = 3;
    at(40, 40) = 4;
    at(50, 50) = 6;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&level);
    std::vector<Bytes> files = {Bytes(raw, raw + sizeof level), Bytes(768)};
    for (int i = 0; i < 768; ++i) files[1][static_cast<size_t>(i)] = static_cast<uint8_t>(i % 64);
    for (int slot = 1; slot <= 8; ++slot) files.push_back(Picture(128, 128, slot));
    files.push_back(Picture(320, 200, 0));
    return files;
  }();
  return set;
}

enum class Kind { File, Gone, Directory, Fifo };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Bytes> files = SoundSet();
  std::vector<Kind> kinds(FileCount, Kind::File);
  for (size_t at = 0; at + 6 <= size;) {
    const uint8_t op = data[at] % 5;
    const size_t file = data[at + 1] % FileCount;
    const size_t offset = data[at + 2] | data[at + 3] << 8 | (data[at + 4] & 0x0F) << 16;  // below 1 MB
    const size_t length = std::min<size_t>(data[at + 5], size - at - 6);
    const uint8_t* bytes = data + at + 6;
    at += 6 + (op == 0 ? length : 0);
    Bytes& f = files[file];
    switch (op) {
      case 0:
        if (f.size() < offset + length) f.resize(offset + length);
        std::memcpy(f.data() + offset, bytes, length);
        kinds[file] = Kind::File;
        break;
      case 1: f.resize(std::min(f.size(), offset)); break;
      case 2: kinds[file] = Kind::Gone; break;
      case 3: kinds[file] = Kind::Directory; break;
      default: kinds[file] = Kind::Fifo; break;
    }
  }

  const fs::path dir = fuzz::ScratchDir() / "set";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (size_t i = 0; i < FileCount; ++i) {
    const fs::path path = dir / Names[i];
    if (kinds[i] == Kind::File) fuzz::WriteFile(path, files[i].data(), files[i].size());
    else if (kinds[i] == Kind::Directory) fs::create_directory(path);
    else if (kinds[i] == Kind::Fifo) mkfifo(path.c_str(), 0644);
  }

  const std::vector<tool::Finding> findings = tool::CheckDataSet(dir);
  bool errors = false, warningSeen = false;
  for (const tool::Finding& f : findings) {
    const std::string line = tool::FormatFinding(f);
    fuzz::Check(line.find('\n') == std::string::npos, "a finding is one line");
    fuzz::Check(!f.file.empty() && !f.message.empty(), "a finding names a file and what is wrong");
    fuzz::Check(!(f.error && warningSeen), "errors come before warnings");
    warningSeen = warningSeen || !f.error;
    errors = errors || f.error;
  }
  if (errors) return 0;
  fuzz::CountAccepted();
  // Texture names may point anywhere; only a set that stays in its
  // directory is loaded, so that no input has the program read the machine's files.
  for (int entry = 0; entry < 4; ++entry) {
    const uint8_t* name = files[0].data() + entry * 256;
    if (std::memchr(name + 1, '/', name[0])) return 0;
  }

  // No error found: the program's loading goes through.
  HeadlessPlatform platform;
  platform.SetDataDirectory(dir);
  InstallPlatform(&platform);
  std::string stop;
  try {
    LoadLevel();
    LoadGraphicsData();
  } catch (const ProgramError& e) {
    stop = e.what();
  }
  FrameBuffer = nullptr;
  for (auto& texture : Textures) texture = nullptr;
  InstallPlatform(nullptr);
  if (!stop.empty()) fuzz::Fail("a data set without errors stops the program: " + stop);
  return 0;
}

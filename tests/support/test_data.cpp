/*
 * Writes the small data files the program reads and records what the program does with them.
 * WriteDataSet puts the byte builders' results into a directory under the file names the program
 * looks for. InstallHeadless then points a CapturePlatform at such a directory, installs it and
 * resets the program state. The platform's overrides append to one shared `calls` list, so a test
 * can check the order of events of different kinds. The program is given only the platform's
 * address, so the returned pointer must outlive its use.
 */
#include "tests/support/test_data.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "control/keyboard.h"
#include "shell/driver.h"

namespace qvn::test {

// A new directory under the system's temporary one. create_directory fails
// on a name already taken, so two tests never share one; the names come from
// the clock and the object's address, which differ between processes.
TempDir::TempDir() {
  std::mt19937_64 random(static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ reinterpret_cast<uintptr_t>(this)));
  // A taken name makes create_directory return false without an error, and any other failure
  // returns false with one. Both lead to a new name, and the limit of 100 keeps an unwritable
  // temporary directory from looping forever.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "qvn-test-%016llx", static_cast<unsigned long long>(random()));
    path_ = std::filesystem::temp_directory_path() / name;
    std::error_code ec;
    if (std::filesystem::create_directory(path_, ec)) return;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

// The error_code form keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  WriteBytes(file, Bytes(text.begin(), text.end()));
}

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both sizes are stored less one, low byte first: 320 x 200 begins 3F 01 C7 00 (319 and 199), and
// 64000 pixels follow.
Bytes PictureBytes(int width, int height, const std::function<uint8_t(int, int)>& pixel) {
  Bytes b = {static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
             static_cast<uint8_t>((height - 1) & 0xFF), static_cast<uint8_t>((height - 1) >> 8)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.push_back(pixel(x, y));
  return b;
}

Bytes PaletteBytes() {
  Bytes b;
  // Components stay within 0..63 and no two entries are alike: entry 6 is (6, 1, 57), entry 70 is
  // (6, 17, 57).
  for (int i = 0; i < 256; ++i) {
    b.push_back(static_cast<uint8_t>(i % 64));
    b.push_back(static_cast<uint8_t>((i / 4) % 64));
    b.push_back(static_cast<uint8_t>(63 - i % 64));
  }
  return b;
}

LevelMapRecord ClosedLevel() {
  LevelMapRecord level;
  // LevelBytes copies the record's raw memory, so padding and unset fields must be zero too for
  // equal levels to give equal bytes.
  std::memset(&level, 0, sizeof level);
  for (int entry = 1; entry <= 4; ++entry) {
    SetTextureName(level, entry, "wall" + std::to_string(entry) + ".vga");
  }
  for (int i = 1; i <= GridSize; ++i) {
    Cell(level, i, 1) = Cell(level, i, GridSize) = 1;
    Cell(level, 1, i) = Cell(level, GridSize, i) = 1;
  }
  return level;
}

Bytes LevelBytes(const LevelMapRecord& level) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&level);
  return Bytes(p, p + sizeof level);
}

// Slots 1 to 8 give the separate ranges 16..31 up to 128..143; a pixel of 40 is slot 2 with (tx +
// ty) % 16 = 8.
uint8_t TexelOf(int slot, int tx, int ty) { return static_cast<uint8_t>(slot * 16 + (tx + ty) % 16); }

uint8_t BackgroundPixel(int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 251); }

void WriteDataSet(const std::filesystem::path& dir, const LevelMapRecord& level) {
  WriteBytes(dir / "qvntut8.map", LevelBytes(level));
  WriteBytes(dir / "qvntut8.pal", PaletteBytes());
  auto texture = [](int slot) {
    return PictureBytes(128, 128, [slot](int x, int y) { return TexelOf(slot, x, y); });
  };
  // These are ClosedLevel's texture names, whatever names `level` holds; a test with other names
  // has to write those files itself.
  for (int slot = 1; slot <= 4; ++slot)
    WriteBytes(dir / ("wall" + std::to_string(slot) + ".vga"), texture(slot));
  for (int slot = 5; slot <= 8; ++slot)
    WriteBytes(dir / ("QVNTEX" + std::to_string(slot) + ".VGA"), texture(slot));
  WriteBytes(dir / "bkg.vga", PictureBytes(320, 200, BackgroundPixel));
}

int CapturePlatform::ConsoleWrite(std::string_view text) {
  console += text;
  return 0;
}

// The captured text is kept; a clear after 5 bytes is logged as "clear at 5", which lets a test
// split `console` there.
void CapturePlatform::ConsoleClear() {
  ++clears;
  calls.push_back("clear at " + std::to_string(console.size()));
}

void CapturePlatform::ConsoleWaitKey() {
  calls.push_back("wait key at " + std::to_string(console.size()));
  Platform::ConsoleWaitKey();
}

// Uses up `ticks` from the front: {5, 9} gives 5, 9, then 0 on each later call.
uint32_t CapturePlatform::ReadTicks() {
  if (ticks.empty()) return 0;
  uint32_t t = ticks.front();
  ticks.erase(ticks.begin());
  return t;
}

void CapturePlatform::SetVideoMode(uint8_t mode) {
  modes.push_back(mode);
  char text[16];
  std::snprintf(text, sizeof text, "mode %02Xh", mode);
  calls.push_back(text);
  Platform::SetVideoMode(mode);
}

void CapturePlatform::HandlerChanged(KeyHandler handler) {
  calls.push_back(handler == &KeyboardIsr                ? "handler isr"
                  : handler == DefaultKeyboardHandler() ? "handler default"
                                                        : "handler other");
}

namespace {
// Zero counts as success and leaves the call as it is; "read 768" with result 5 becomes "read 768
// -> 5".
std::string Outcome(std::string call, int err) {
  return err ? call + " -> " + std::to_string(err) : call;
}
}  // namespace

void CapturePlatform::FileOpened(std::string_view name, int result) {
  calls.push_back(Outcome("open " + std::string(name), result));
}

void CapturePlatform::FileRead(size_t count, int result) {
  calls.push_back(Outcome("read " + std::to_string(count), result));
}

void CapturePlatform::FileClosed(int result) { calls.push_back(Outcome("close", result)); }

std::unique_ptr<CapturePlatform> InstallHeadless(const std::filesystem::path& dir,
                                                 std::vector<std::string> args) {
  auto platform = std::make_unique<CapturePlatform>();
  platform->SetDataDirectory(dir);
  platform->SetArguments(std::move(args));
  InstallPlatform(platform.get());
  ResetProgramState();
  return platform;
}

}  // namespace qvn::test

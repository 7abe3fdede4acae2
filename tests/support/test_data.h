// Small data sets written by the tests themselves, and a headless platform
// over them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "world/level.h"

namespace qvn::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

using Bytes = std::vector<uint8_t>;

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);
void WriteText(const std::filesystem::path& file, const std::string& text);
Bytes ReadBytes(const std::filesystem::path& file);

// A picture file: header of width - 1 and height - 1, then pixel(x, y) row by row.
Bytes PictureBytes(int width, int height, const std::function<uint8_t(int, int)>& pixel);
// 768 bytes where entry i is (i % 64, (i / 4) % 64, 63 - i % 64).
Bytes PaletteBytes();

// A level with a closed border of code 1, everything else empty, and the
// wall texture names "wall1.vga" .. "wall4.vga".
LevelMapRecord ClosedLevel();
Bytes LevelBytes(const LevelMapRecord& level);
inline uint8_t& Cell(LevelMapRecord& level, int x, int y) { return level.Cells[x - 1][y - 1]; }

// Texture pictures whose texel (tx, ty) is distinct per slot: slot * 16 + (tx + ty) % 16,
// so a pixel tells which slot and roughly where it came from.
uint8_t TexelOf(int slot, int tx, int ty);
// A background whose pixel (x, y) is (x + 3 * y) % 251.
uint8_t BackgroundPixel(int x, int y);

// Writes the whole data set the program reads into `dir`.
void WriteDataSet(const std::filesystem::path& dir, const LevelMapRecord& level = ClosedLevel());

// A headless platform that keeps what the program writes and lets the test
// set the tick counter and watch mode and handler changes.
class CapturePlatform final : public Platform, public PlatformTestSeam {
 public:
  CapturePlatform() { SetTestSeam(this); }
  int ConsoleWrite(std::string_view text) override;
  void ConsoleClear() override;
  void ConsoleWaitKey() override;
  void ReportError(std::string_view line) override {
    errors += std::string(line) + "\n";
    calls.push_back("report");
  }
  void SetVideoMode(uint8_t mode) override;

  // The seam: the ticks come from `ticks`, the rest is written down in `calls`.
  uint32_t ReadTicks() override;
  void HandlerChanged(KeyHandler handler) override;
  void FileOpened(std::string_view name, int result) override;
  void FileRead(size_t count, int result) override;
  void FileClosed(int result) override;

  std::string console;  // everything written, line breaks included
  std::string errors;   // every error report, one per line
  int clears = 0;
  std::vector<uint8_t> modes;  // every mode set, in order
  std::vector<uint32_t> ticks;  // successive ReadTicks results; 0 once used up
  // Mode switches, handler changes and file operations in the order they happened:
  // "mode 13h", "handler isr" / "handler default", "open NAME", "read COUNT", "close",
  // with " -> ERROR" after a failed one, "report" for an error report; "clear at N" and "wait key at N" give how many
  // bytes had been written to the console by then.
  std::vector<std::string> calls;
};

// A capturing headless platform over `dir`, installed, with all program state reset.
std::unique_ptr<CapturePlatform> InstallHeadless(const std::filesystem::path& dir,
                                                 std::vector<std::string> args = {});

}  // namespace qvn::test

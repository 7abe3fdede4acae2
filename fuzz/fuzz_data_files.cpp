// The program's own loaders on arbitrary files: the level, a picture at any
// page position, the palette and a texture. The first byte picks the loader
// (and for a picture the next four its position); the rest is the file. Each
// loader either succeeds with exactly the result the file format defines or
// stops with a ProgramError of the right number.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/headless.h"
#include "shell/framebuffer.h"
#include "shell/level.h"
#include "shell/pictures.h"
#include "shell/run_error.h"

using namespace qvn;

namespace {

constexpr int PageRows = PageSize / PageWidth;

uint8_t PagePattern(size_t i) { return static_cast<uint8_t>(i * 7 + 3); }
uint8_t TexturePattern(size_t i) { return static_cast<uint8_t>(i * 13 + 1); }

struct Picture {
  uint32_t width, height;
  uint64_t needed;  // header and pixels
};

Picture HeaderOf(const uint8_t* file, size_t size) {
  if (size < 4) return {0, 0, 4};
  const uint32_t w = (file[0] | (file[1] << 8)) + 1u;
  const uint32_t h = (file[2] | (file[3] << 8)) + 1u;
  return {w, h, 4 + uint64_t(w) * h};
}

// The page LoadPicture must leave: `before` with the picture's pixels inside
// the page written over it. A 320-wide picture starts at column 0 whatever x is.
// Without all the pixels, only the part outside the picture's rectangle is known;
// `known` marks it.
void ExpectedPage(const uint8_t* file, size_t size, uint16_t x, uint16_t y,
                  std::vector<uint8_t>& page, std::vector<bool>& known) {
  const Picture p = HeaderOf(file, size);
  known.assign(PageSize, true);
  if (size < 4) return;
  const bool complete = size >= p.needed;
  const uint32_t left = p.width == 320 ? 0 : x;
  for (uint64_t r = 0; r < p.height && y + r < PageRows; ++r)
    for (uint64_t c = 0; c < p.width && left + c < PageWidth; ++c) {
      const size_t at = static_cast<size_t>((y + r) * PageWidth + left + c);
      if (complete) page[at] = file[4 + r * p.width + c];
      else known[at] = false;
    }
}

void CheckStop(const ProgramError& e, int code, const char* what) {
  if (e.code != code) fuzz::Fail(std::string(what) + ": stopped with " + std::to_string(e.code) + " (" + e.what() + ")");
}

void FuzzLevel(const uint8_t* file, size_t size) {
  std::memset(&LevelMap, 0xEE, sizeof LevelMap);
  bool aboveEight = false;
  if (size >= sizeof LevelMap)
    for (size_t i = offsetof(LevelMapRecord, Cells); i < sizeof LevelMap; ++i)
      aboveEight = aboveEight || file[i] > MaxCellCode;
  try {
    LoadLevel();
  } catch (const ProgramError& e) {
    CheckStop(e, size < sizeof LevelMap ? ErrorReadPastEnd : 1, "level");
    fuzz::Check(size < sizeof LevelMap || aboveEight, "a level of codes 0..8 is refused");
    return;
  }
  fuzz::Check(size >= sizeof LevelMap && !aboveEight, "a short level or one with codes above 8 loads");
  fuzz::Check(std::memcmp(&LevelMap, file, sizeof LevelMap) == 0, "the level is the file's first bytes");
}

void FuzzPicture(const uint8_t* file, size_t size, uint16_t x, uint16_t y) {
  std::vector<uint8_t> page(PageSize);
  for (size_t i = 0; i < page.size(); ++i) page[i] = PagePattern(i);
  std::vector<uint8_t> expected = page;
  std::vector<bool> known;
  ExpectedPage(file, size, x, y, expected, known);
  const bool complete = size >= HeaderOf(file, size).needed;
  try {
    LoadPicture("fuzz.vga", page.data(), x, y);
  } catch (const ProgramError& e) {
    CheckStop(e, ErrorReadPastEnd, "picture");
    fuzz::Check(!complete, "a complete picture is refused");
  }
  for (size_t i = 0; i < page.size(); ++i)
    if (known[i] && page[i] != expected[i])
      fuzz::Fail("page byte " + std::to_string(i) + " of a picture at (" + std::to_string(x) + ", " +
                 std::to_string(y) + ") is " + std::to_string(page[i]) + ", not " + std::to_string(expected[i]));
}

void FuzzPalette(Platform& platform, const uint8_t* file, size_t size) {
  try {
    LoadPalette("fuzz.vga");
  } catch (const ProgramError& e) {
    CheckStop(e, ErrorReadPastEnd, "palette");
    fuzz::Check(size < PaletteFileSize, "a palette of 768 bytes is refused");
    return;
  }
  fuzz::Check(size >= PaletteFileSize, "a short palette loads");
  for (int i = 0; i < 256; ++i) {
    const DacColor c = platform.Dac(static_cast<uint8_t>(i));
    fuzz::Check(c.red == (file[3 * i] & 0x3F) && c.green == (file[3 * i + 1] & 0x3F) &&
                    c.blue == (file[3 * i + 2] & 0x3F),
                "each colour register holds the low 6 bits of its three bytes");
  }
  fuzz::Check(platform.BlocksInUse() == 0, "the palette buffer is released");
}

void FuzzTexture(const uint8_t* file, size_t size, int slot) {
  std::vector<uint8_t> page(PageSize), texture(TextureBytes);
  for (size_t i = 0; i < page.size(); ++i) page[i] = PagePattern(i);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = TexturePattern(i);
  std::vector<uint8_t> expected = page;
  std::vector<bool> known;
  ExpectedPage(file, size, 0, 0, expected, known);
  FrameBuffer = page.data();
  Textures[slot] = texture.data();
  bool loaded = true;
  try {
    LoadTexture("fuzz.vga", slot);
  } catch (const ProgramError& e) {
    CheckStop(e, ErrorReadPastEnd, "texture");
    loaded = false;
  }
  FrameBuffer = nullptr;
  Textures[slot] = nullptr;
  fuzz::Check(loaded == (size >= HeaderOf(file, size).needed), "a texture loads exactly when its picture is complete");
  for (int ty = 0; ty < TextureSize; ++ty)
    for (int tx = 0; tx < TextureSize; ++tx) {
      const size_t t = static_cast<size_t>(ty * TextureSize + tx);
      fuzz::Check(texture[t] == (loaded ? expected[ty * PageWidth + tx] : TexturePattern(t)),
                  "the texture is the picture's top-left square, or untouched when it fails");
    }
  if (loaded)
    for (uint8_t b : page) fuzz::Check(b == 0, "the scratch page is cleared after a texture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = data[0];
  size_t skip = 1;
  uint16_t x = 0, y = 0;
  if (kind % 4 == 1) {
    if (size < 5) return 0;
    x = static_cast<uint16_t>(data[1] | (data[2] << 8));
    y = static_cast<uint16_t>(data[3] | (data[4] << 8));
    skip = 5;
  }
  const uint8_t* file = data + skip;
  const size_t fileSize = size - skip;
  const auto& dir = fuzz::ScratchDir();
  fuzz::WriteFile(dir / (kind % 4 == 0 ? "qvntut8.map" : "fuzz.vga"), file, fileSize);

  HeadlessPlatform platform;
  platform.SetDataDirectory(dir);
  InstallPlatform(&platform);
  switch (kind % 4) {
    case 0: FuzzLevel(file, fileSize); break;
    case 1: FuzzPicture(file, fileSize, x, y); break;
    case 2: FuzzPalette(platform, file, fileSize); break;
    default: FuzzTexture(file, fileSize, 1 + (kind / 4) % TextureSlots); break;
  }
  InstallPlatform(nullptr);
  return 0;
}

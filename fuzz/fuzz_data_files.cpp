// The program's own loaders on arbitrary files: the level, a picture at any
// page position, the palette and a texture. The first byte picks the loader
// (and for a picture the next four its position); the rest is the file. Each
// loader either succeeds with exactly the result the file format defines or
// stops with a ProgramError of the right number.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/headless.h"
#include "platform/run_error.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

using namespace qvn;

namespace {

// The division drops a remainder, so only whole rows count; the expected pictures are clipped to
// this many.
constexpr int PageRows = PageSize / PageWidth;

// A page and a texture whose every byte differs from its neighbours', made once.
const std::vector<uint8_t>& PatternPage() {
  static const std::vector<uint8_t> page = [] {
    std::vector<uint8_t> p(PageSize);
    // The odd factor 7 takes a byte through all 256 values before it repeats, so pixels moved by a
    // column or two show up in a comparison.
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
    return p;
  }();
  return page;
}
const std::vector<uint8_t>& PatternTexture() {
  static const std::vector<uint8_t> texture = [] {
    std::vector<uint8_t> t(TextureBytes);
    // A step of 13 instead of the page's 7, so that a texture left alone does not look like one
    // copied from the untouched page.
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 13 + 1);
    return t;
  }();
  return texture;
}

struct Picture {
  uint32_t width, height;
  // In 64 bits, because a header of four 0xFF bytes means 65536 x 65536 pixels, which with the 4
  // header bytes no longer fits in 32.
  uint64_t needed;  // header and pixels
};

Picture HeaderOf(const uint8_t* file, size_t size) {
  // No full header: needing 4 bytes makes the file count as incomplete, and the zero size covers
  // no part of the page.
  if (size < 4) return {0, 0, 4};
  // The header holds each size less one, low byte first: 0x3F 0x01 is 319, so the width is 320. No
  // size can be zero.
  const uint32_t w = (file[0] | (file[1] << 8)) + 1u;
  const uint32_t h = (file[2] | (file[3] << 8)) + 1u;
  return {w, h, 4 + uint64_t(w) * h};
}

// The part of the page a picture at (x, y) covers; a 320-wide picture starts
// at column 0 whatever x is.
struct Covered {
  uint32_t top, bottom, left, right;  // rows top..bottom - 1, columns left..right - 1
};

// Both ends are clipped to the page, and the sums are made in 64 bits before clipping. A picture
// that starts below or right of the page gets top == bottom or left == right, an empty part.
Covered CoveredBy(const Picture& p, uint16_t x, uint16_t y) {
  const uint32_t left = p.width == 320 ? 0 : x;
  Covered c;
  c.top = std::min<uint32_t>(y, PageRows);
  c.bottom = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(y) + p.height, PageRows));
  c.left = std::min<uint32_t>(left, PageWidth);
  c.right = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(left) + p.width, PageWidth));
  return c;
}

// The page LoadPicture must leave: `before` with the picture's pixels inside
// the page written over it, when the file holds them all.
void ExpectPicture(const uint8_t* file, const Picture& p, const Covered& c, uint8_t* page) {
  // The source moves on by the picture's full width even where the right side is cut off. Clipping
  // never removes the first row or column of a visible picture, so page row c.top takes file row
  // 0. The file must be complete, or this reads past its end.
  for (uint32_t row = c.top; row < c.bottom; ++row)
    std::memcpy(page + row * PageWidth + c.left, file + 4 + uint64_t(row - c.top) * p.width, c.right - c.left);
}

// Without all the pixels only the bytes outside the covered part are known.
bool SameOutside(const uint8_t* a, const uint8_t* b, const Covered& c) {
  for (uint32_t row = 0; row < PageRows; ++row) {
    const uint8_t* ra = a + row * PageWidth;
    const uint8_t* rb = b + row * PageWidth;
    // A row the picture does not touch must match in full; a covered one only left and right of
    // the picture.
    if (row < c.top || row >= c.bottom || c.left >= c.right) {
      if (std::memcmp(ra, rb, PageWidth) != 0) return false;
    } else if (std::memcmp(ra, rb, c.left) != 0 ||
               std::memcmp(ra + c.right, rb + c.right, PageWidth - c.right) != 0) {
      return false;
    }
  }
  return true;
}

void CheckStop(const ProgramError& e, int code, const char* what) {
  if (e.code != code) fuzz::Fail(std::string(what) + ": stopped with " + std::to_string(e.code) + " (" + e.what() + ")");
}

void FuzzLevel(const uint8_t* file, size_t size) {
  // A known filling, so that a level left by an earlier input cannot pass for a fresh load.
  std::memset(&LevelMap, 0xEE, sizeof LevelMap);
  bool aboveEight = false;
  // Only bytes that land in Cells are judged; the names before them and anything after the record
  // may hold any value.
  if (size >= sizeof LevelMap)
    for (size_t i = offsetof(LevelMapRecord, Cells); i < sizeof LevelMap; ++i)
      aboveEight = aboveEight || file[i] > MaxCellCode;
  try {
    LoadLevel();
  } catch (const ProgramError& e) {
    // Too short a file takes precedence: its stop is the read error even if the bytes it has
    // include bad codes.
    CheckStop(e, size < sizeof LevelMap ? ErrorReadPastEnd : 1, "level");
    fuzz::Check(size < sizeof LevelMap || aboveEight, "a level of codes 0..8 is refused");
    return;
  }
  fuzz::CountAccepted();
  fuzz::Check(size >= sizeof LevelMap && !aboveEight, "a short level or one with codes above 8 loads");
  fuzz::Check(std::memcmp(&LevelMap, file, sizeof LevelMap) == 0, "the level is the file's first bytes");
}

void FuzzPicture(const uint8_t* file, size_t size, uint16_t x, uint16_t y) {
  std::vector<uint8_t> page = PatternPage(), expected = PatternPage();
  const Picture p = HeaderOf(file, size);
  const Covered covered = CoveredBy(p, x, y);
  const bool complete = size >= p.needed;
  // For a short file `expected` stays the plain pattern, which SameOutside compares with below.
  if (complete) ExpectPicture(file, p, covered, expected.data());
  try {
    LoadPicture("fuzz.vga", page.data(), x, y);
  } catch (const ProgramError& e) {
    CheckStop(e, ErrorReadPastEnd, "picture");
    fuzz::Check(!complete, "a complete picture is refused");
  }
  // Reached after a stop as well as after a return: a short picture may do either, as long as it
  // leaves the rest of the page alone.
  if (complete) {
    fuzz::CountAccepted();
    fuzz::Check(page == expected, "a picture's pixels inside the page are written and no others");
  } else {
    fuzz::Check(SameOutside(page.data(), expected.data(), covered),
                "a short picture writes nothing outside its place");
  }
}

void FuzzPalette(Platform& platform, const uint8_t* file, size_t size) {
  try {
    LoadPalette("fuzz.vga");
  } catch (const ProgramError& e) {
    CheckStop(e, ErrorReadPastEnd, "palette");
    fuzz::Check(size < PaletteFileSize, "a palette of 768 bytes is refused");
    return;
  }
  fuzz::CountAccepted();
  // This comes before the loop, which reads file bytes up to index 767.
  fuzz::Check(size >= PaletteFileSize, "a short palette loads");
  for (int i = 0; i < 256; ++i) {
    const DacColor c = platform.Dac(static_cast<uint8_t>(i));
    fuzz::Check(c.red == (file[3 * i] & 0x3F) && c.green == (file[3 * i + 1] & 0x3F) &&
                    c.blue == (file[3 * i + 2] & 0x3F),
                "each colour register holds the low 6 bits of its three bytes");
  }
  fuzz::Check(platform.BlocksInUse() == 0, "the palette buffer is released");
}

// Stricter than FuzzPicture: here an incomplete picture has to stop the loader. LoadTexture goes
// through the page in FrameBuffer, so the expected page is built first, with the picture at (0,
// 0).
void FuzzTexture(const uint8_t* file, size_t size, int slot) {
  std::vector<uint8_t> page = PatternPage(), expected = PatternPage(), texture = PatternTexture();
  const Picture p = HeaderOf(file, size);
  const bool complete = size >= p.needed;
  if (complete) ExpectPicture(file, p, CoveredBy(p, 0, 0), expected.data());
  FrameBuffer = page.data();
  Textures[slot] = texture.data();
  bool loaded = true;
  try {
    LoadTexture("fuzz.vga", slot);
  } catch (const ProgramError& e) {
    CheckStop(e, ErrorReadPastEnd, "texture");
    loaded = false;
  }
  // Both globals point into this function's vectors and must be reset before those go away,
  // whether the load stopped or not.
  FrameBuffer = nullptr;
  Textures[slot] = nullptr;
  fuzz::Check(loaded == complete, "a texture loads exactly when its picture is complete");
  if (!loaded) {
    fuzz::Check(texture == PatternTexture(), "a texture whose picture fails is left as it was");
    return;
  }
  fuzz::CountAccepted();
  // Where the picture is smaller than the texture, the page's pattern shows through: a 1 x 1
  // picture gives one byte from the file and the rest from the page.
  for (int ty = 0; ty < TextureSize; ++ty)
    fuzz::Check(std::memcmp(texture.data() + ty * TextureSize, expected.data() + ty * PageWidth, TextureSize) == 0,
                "the texture is the top-left square of the picture on the page");
  fuzz::Check(page == std::vector<uint8_t>(PageSize, 0), "the scratch page is cleared after a texture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kind = data[0];
  size_t skip = 1;
  uint16_t x = 0, y = 0;
  if (kind % 4 == 1) {
    // A picture needs its whole position; exactly five bytes are enough and leave an empty file to
    // load.
    if (size < 5) return 0;
    x = static_cast<uint16_t>(data[1] | (data[2] << 8));
    y = static_cast<uint16_t>(data[3] | (data[4] << 8));
    skip = 5;
  }
  const uint8_t* file = data + skip;
  const size_t fileSize = size - skip;
  const auto& dir = fuzz::ScratchDir();
  // LoadLevel takes no file name, so the level has to be written under the name it opens.
  fuzz::WriteFile(dir / (kind % 4 == 0 ? "qvntut8.map" : "fuzz.vga"), file, fileSize);

  HeadlessPlatform platform;
  platform.SetDataDirectory(dir);
  InstallPlatform(&platform);
  switch (kind % 4) {
    case 0: FuzzLevel(file, fileSize); break;
    case 1: FuzzPicture(file, fileSize, x, y); break;
    case 2: FuzzPalette(platform, file, fileSize); break;
    // The upper bits of the first byte pick the slot, counted from 1: byte 3 gives 1 + 0 = slot 1.
    default: FuzzTexture(file, fileSize, 1 + (kind / 4) % TextureSlotCount); break;
  }
  // The platform is a local object, so it is taken out before it is destroyed.
  InstallPlatform(nullptr);
  return 0;
}

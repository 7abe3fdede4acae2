/*
 * Reads picture and palette files and passes them on to a page, the DAC or a texture slot.
 * LoadTexture has LoadPicture fill the shared FrameBuffer, copies the top left square out of it
 * and then clears it, so the frame's earlier content is lost. Files are read strictly in order,
 * header first, then rows.
 */
#include "world/pictures.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "platform/run_error.h"
#include "world/framebuffer.h"

namespace qvn {

namespace {

constexpr int PageRows = PageSize / PageWidth;

// Low byte first: bytes 0x3F, 0x01 give 0x013F, which is 319.
uint16_t ReadWord(int file, const std::string& name) {
  uint8_t bytes[2];
  ReadOrStop(file, bytes, 2, name);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Reads and drops `count` bytes, so that a short file still reports 100.
void SkipBytes(int file, uint64_t count, const std::string& name) {
  std::vector<uint8_t> scratch(std::min<uint64_t>(count, PageSize));
  while (count > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, scratch.size()));
    ReadOrStop(file, scratch.data(), n, name);
    count -= n;
  }
}

}  // namespace

// A picture that does not fit the page at its position is read whole, and
// only its pixels inside the page are written.
void LoadPicture(const std::string& name, uint8_t* page, uint16_t x, uint16_t y) {
  int file = OpenOrStop(name);
  // A stored 319 means 320 pixels; 32 bits are needed because a stored 65535 gives 65536.
  const uint32_t width = ReadWord(file, name) + 1u;
  const uint32_t height = ReadWord(file, name) + 1u;
  if (width == 320) {
    const uint64_t total = uint64_t(width) * height;
    // Rows past the page's end are skipped, and a y of PageRows or more leaves no room. x plays no
    // part for this width.
    const uint64_t room = y < PageRows ? uint64_t(PageRows - y) * PageWidth : 0;
    const uint64_t direct = std::min(total, room);
    if (direct > 0) ReadOrStop(file, page + y * PageWidth, static_cast<size_t>(direct), name);
    SkipBytes(file, total - direct, name);
  } else {
    std::vector<uint8_t> row;
    for (uint32_t r = 0; r < height; ++r) {
      const uint32_t pageRow = y + r;
      // Rows that fit go straight to the page; the others pass through row, so the file still
      // advances by a full width.
      if (pageRow < PageRows && x + width <= PageWidth) {
        ReadOrStop(file, page + pageRow * PageWidth + x, width, name);
        continue;
      }
      row.resize(width);
      ReadOrStop(file, row.data(), width, name);
      if (pageRow < PageRows && x < PageWidth)
        std::copy_n(row.begin(), std::min<uint32_t>(width, PageWidth - x),
                    page + pageRow * PageWidth + x);
    }
  }
  CloseOrStop(file, name);
}

void LoadPalette(const std::string& name) {
  uint8_t* buffer = static_cast<uint8_t*>(AllocateOrStop(PaletteFileSize));
  int file = OpenOrStop(name);
  ReadOrStop(file, buffer, PaletteFileSize, name);
  CloseOrStop(file, name);
  for (int i = 0; i < 256; ++i) {
    // The index goes first, then red, green and blue; 256 such triples use up the 768 bytes.
    Sys().WriteDacIndex(static_cast<uint8_t>(i));
    Sys().WriteDacData(buffer[3 * i]);
    Sys().WriteDacData(buffer[3 * i + 1]);
    Sys().WriteDacData(buffer[3 * i + 2]);
  }
  Sys().ReleaseBlock(buffer, PaletteFileSize);
}

void SetDacColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  Sys().WriteDacIndex(index);
  Sys().WriteDacData(red);
  Sys().WriteDacData(green);
  Sys().WriteDacData(blue);
}

void LoadTexture(const std::string& name, int slot) {
  LoadPicture(name, FrameBuffer, 0, 0);
  // Textures[slot] must already point to TextureBytes writable bytes, as nothing is allocated
  // here.
  uint8_t* texture = Textures[slot];
  for (int ty = 0; ty < TextureSize; ++ty)
    for (int tx = 0; tx < TextureSize; ++tx)
      texture[ty * TextureSize + tx] = GetPixel(tx, ty, FrameBuffer);
  ClearBuffer(0, FrameBuffer);
}

}  // namespace qvn

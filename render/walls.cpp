#include "render/walls.h"

#include "raycast/viewcast.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

namespace qvn {

namespace {

constexpr int WindowRows = ViewWindow.bottom - ViewWindow.top + 1;  // 183
constexpr uint8_t LastDrawnTexColumn = 125;

}  // namespace

void DrawWalls() {
  for (int c = 0; c < ViewColumns; ++c) {
    const ColumnHit& hit = ColumnHits[c];
    // A ray that met no wall names no texture; its column keeps the floor and
    // ceiling drawn before.
    if (hit.HitCode < 1 || hit.HitCode > MaxCellCode || !Textures[hit.HitCode]) continue;
    const int h = hit.Height;
    if (h < 1) continue;
    const uint8_t* texture = Textures[hit.HitCode];

    const uint16_t step = static_cast<uint16_t>(2 * (16384 / h));  // 8.8 texture rows per screen row
    const int top = HorizonRow - h / 2;
    int row, rows;
    uint16_t position;
    if (top < ViewWindow.top) {
      const uint32_t skipped = (static_cast<uint32_t>(ViewWindow.top - top) * step) >> 8;
      position = static_cast<uint16_t>(skipped * 256);
      row = ViewWindow.top;
      rows = WindowRows;
    } else {
      position = 0;
      row = top;
      rows = h;
    }
    if (row + rows - 1 > ViewWindow.bottom) rows = ViewWindow.bottom - row + 1;

    const int tx = hit.TexColumn >= LastDrawnTexColumn ? LastDrawnTexColumn : hit.TexColumn;
    const uint8_t* texels = texture + tx;
    uint8_t* pixel = FrameBuffer + row * PageWidth + ViewWindow.left + c;
    // The 16-bit position's wrap-around, kept in a wider count: its texture
    // row is bits 8..15.
    uint32_t at = position;
    for (int k = 0; k < rows; ++k) {
      *pixel = texels[((at >> 8) & 0xFF) * TextureSize];
      at += step;
      pixel += PageWidth;
    }
  }
}

}  // namespace qvn

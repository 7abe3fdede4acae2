#include "render/walls.h"

#include "raycast/viewcast.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

namespace qvn {

void DrawWalls() {
  for (int c = 0; c < ViewColumns; ++c) {
    const ColumnHit& hit = ColumnHits[c];
    // A ray that met no wall names no texture; its column keeps the floor and
    // ceiling drawn before.
    if (hit.HitCode < 1 || hit.HitCode > MaxCellCode || !Textures[hit.HitCode]) continue;
    const int h = hit.Height;
    if (h < 1) continue;
    const uint8_t* texture = Textures[hit.HitCode];

    const WallSlice slice = SliceOfHeight(h);
    const uint16_t step = slice.step;  // 8.8 texture rows per screen row
    const int row = slice.row, rows = slice.rows;
    const uint16_t position = slice.position;

    const int tx = DrawnTexColumn(hit.TexColumn);
    const uint8_t* texels = texture + tx;
    uint8_t* pixel = FrameBuffer + row * PageWidth + ViewWindow.left + c;
    // The 16-bit position's wrap-around, kept in a wider count: its texture
    // row is bits 8..15.
    uint32_t at = position;
    auto texel = [&](uint32_t position) { return texels[((position >> 8) & 0xFF) * TextureSize]; };
    int k = 0;
    // Four rows a turn: one count and one move of the pointer for four pixels.
    for (; k + 4 <= rows; k += 4) {
      pixel[0] = texel(at);
      pixel[PageWidth] = texel(at + step);
      pixel[2 * PageWidth] = texel(at + 2u * step);
      pixel[3 * PageWidth] = texel(at + 3u * step);
      at += 4u * step;
      pixel += 4 * PageWidth;
    }
    for (; k < rows; ++k) {
      *pixel = texel(at);
      at += step;
      pixel += PageWidth;
    }
  }
}

}  // namespace qvn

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
    for (int k = 0; k < rows; ++k) {
      *pixel = texels[((at >> 8) & 0xFF) * TextureSize];
      at += step;
      pixel += PageWidth;
    }
  }
}

}  // namespace qvn

// The view cast: one ray per view column, the nearer of both tracers' hits,
// and wall heights exact at the ends of every run of columns showing one face
// and interpolated between.
#pragma once

#include <cstdint>

#include "tables/tables.h"

namespace qvn {

struct ColumnHit {
  uint8_t HitCode;    // cell code met, 0 for none
  uint8_t TexColumn;  // 0..128
  uint16_t Distance;  // world units to the hit, 9050 for none
  int16_t Height;     // slice height in pixels, 1..32000
  uint16_t HitCellX;
  uint16_t HitCellY;
  uint8_t Side;  // 1 from TraceXLines, 2 from TraceYLines
};

inline constexpr uint16_t NoHitDistance = 9050;

extern ColumnHit ColumnHits[ViewColumns];

void CastView(int16_t x, int16_t y, int16_t angle);

// One column's record as CastView makes it (Height left 0) and the winning
// tracer's hit point (0, 0 where none hit). Whichever tracer is over first,
// the other one only looks for nearer hits and stops at the first one's
// distance.
struct ColumnTrace {
  ColumnHit hit;
  uint16_t hitX, hitY;
};
ColumnTrace TraceColumn(int16_t x, int16_t y, int16_t rayAngle);

// The second tracer stops at the first one's distance only from viewpoints on
// the map at least this far from its low edge (y = 0 for TraceXLines, x = 0
// for TraceYLines): nearer, a door's squared distance can wrap to less than
// that bound.
inline constexpr int WrapFreeMargin = 320;

// What the last CastView worked out besides ColumnHits, kept for the tools
// that explain a frame; nothing the program draws or does reads it.
struct ViewCastDetail {
  // The winning tracer's hit point of each column; 0, 0 where none hit.
  uint16_t HitX[ViewColumns];
  uint16_t HitY[ViewColumns];
  // The first column of every run of columns showing one face, then the
  // closing entry 217. Heights are exact at both ends of a run and
  // interpolated between.
  uint16_t RunStarts[ViewColumns + 1];
  int RunStartCount;
};
const ViewCastDetail& LastViewCast();

// The heights of the columns first + 1 .. end - 2 on the straight line between
// the exact heights of columns first and end - 1, in 16.16 fixed point; runs of
// fewer than three columns are left alone. CastView applies it to every run.
void InterpolateHeights(int first, int end);

}  // namespace qvn

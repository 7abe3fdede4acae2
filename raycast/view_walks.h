// The view cast's walks: for a viewpoint inside the map, both tracers of a
// column walked in one loop, each stopping as the tracers do, with the same
// results as the tracers called one after the other.
#pragma once

#include <cstdint>

#include "raycast/viewcast.h"

namespace qvn {

// The records of `count` columns (Height left 0) and the winning tracer's hit
// points (0, 0 where none hit), the first column looking along firstAngle and
// each next one along the angle one more, 1302 followed by 1, as CastView
// turns. Viewpoints outside the map (x or y outside 0..6399) call the tracers
// themselves.
void WalkViewColumns(int16_t x, int16_t y, int firstAngle, int count, ColumnHit* hits, uint16_t* hitX,
                     uint16_t* hitY);

}  // namespace qvn

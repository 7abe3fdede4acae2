#include "raycast/viewcast.h"

namespace qvn {

ColumnHit ColumnHits[ViewColumns];

// Not built yet.
void CastView(int16_t, int16_t, int16_t) {}

}  // namespace qvn

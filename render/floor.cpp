#include "render/floor.h"

namespace qvn {

// Not built yet.
void DrawFloorCeiling(int16_t, int16_t, int16_t) {}
void FillFloorCeilingFlat() {}

}  // namespace qvn

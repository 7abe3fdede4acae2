#include "render/walls.h"

namespace qvn {

// Not built yet.
void DrawWalls() {}

}  // namespace qvn

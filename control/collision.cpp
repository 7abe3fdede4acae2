#include "control/collision.h"

namespace qvn {

// Not built yet.
void MovePlayer() {}

}  // namespace qvn

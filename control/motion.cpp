#include "control/motion.h"

namespace qvn {

// Not built yet: the player stands still.
void MoveNormal(int16_t& stepX, int16_t& stepY) { stepX = stepY = 0; }
void MoveIcy(int16_t& stepX, int16_t& stepY) { stepX = stepY = 0; }

}  // namespace qvn

#include "control/player.h"

namespace qvn {

PlayerState Player;

}  // namespace qvn

#include "world/texture_slots.h"

namespace qvn {

TextureSlotState TextureState;

}  // namespace qvn

#include "world/texture_slots.h"

namespace qvn {

uint8_t* Textures[TextureSlots + 1] = {};
uint8_t FloorTexture = 0;

}  // namespace qvn

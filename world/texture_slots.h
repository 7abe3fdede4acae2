// The eight texture slots and which of them the floor shows. Slots 1..4 hold
// the walls of cell codes 1..4, 5 the door, 6 the floor, 7 the icy floor and
// 8 the ceiling; cell codes 6..8 draw walls with those pictures too.
#pragma once

#include <cstdint>
#include <string>

#include "world/level.h"

namespace qvn {

inline constexpr int TextureSize = 128;
inline constexpr int TextureBytes = TextureSize * TextureSize;
inline constexpr int TextureSlotCount = 8;

inline constexpr uint8_t DoorTextureSlot = 5;
inline constexpr uint8_t FloorSlotNormal = 6;
inline constexpr uint8_t FloorSlotIcy = 7;
inline constexpr uint8_t CeilingSlot = 8;

// The file each slot's picture is read from: slots 1..4 as the level names
// them (empty for a name of length 0, whose slot is never loaded), 5..8 by
// fixed names.
std::string SlotFileName(const LevelMapRecord& level, int slot);

struct TextureSlotState {
  // Pictures[slot] for slot 1..8; entry 0 is unused.
  uint8_t* Pictures[TextureSlotCount + 1]{};
  // The floor's slot: 6 normal floor, 7 icy floor.
  uint8_t FloorSlot = 0;
};
extern TextureSlotState TextureSlots;

inline auto& Textures = TextureSlots.Pictures;
inline uint8_t& FloorTexture = TextureSlots.FloorSlot;

}  // namespace qvn

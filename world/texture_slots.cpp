/*
 * Defines the shared texture slot state and picks each slot's file name; slot 5 takes
 * fixedNames[0].
 */
#include "world/texture_slots.h"

namespace qvn {

TextureSlotState TextureSlots;

std::string SlotFileName(const LevelMapRecord& level, int slot) {
  static const char* const fixedNames[] = {"QVNTEX5.VGA", "QVNTEX6.VGA", "QVNTEX7.VGA", "QVNTEX8.VGA"};
  return slot <= 4 ? TextureName(level, slot) : fixedNames[slot - 5];
}

}  // namespace qvn

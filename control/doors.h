// Opening the door ahead, and moving every door one frame on.
#pragma once

#include <cstdint>

namespace qvn {

inline constexpr uint16_t DoorReach = 74;

void OpenDoorAhead(uint16_t x, uint16_t y, uint16_t angle);
void UpdateDoors();

}  // namespace qvn

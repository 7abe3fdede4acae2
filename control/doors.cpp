#include "control/doors.h"

namespace qvn {

// Not built yet.
void OpenDoorAhead(uint16_t, uint16_t, uint16_t) {}
void UpdateDoors() {}

}  // namespace qvn

#include "control/keyboard.h"

#include "control/doors.h"
#include "control/player.h"
#include "world/texture_slots.h"

namespace qvn {

ControlState Controls;

void KeyboardIsr(uint8_t scanCode) {
  // Plain assignments: the last press of a pair wins, and either release stops.
  switch (scanCode) {
    case 0x48: MoveInput.store(1); break;   // Up pressed
    case 0xC8: MoveInput.store(0); break;   // Up released
    case 0x50: MoveInput.store(2); break;   // Down pressed
    case 0xD0: MoveInput.store(0); break;   // Down released
    case 0x4B: TurnInput.store(1); break;   // Left pressed
    case 0xCB: TurnInput.store(0); break;   // Left released
    case 0x4D: TurnInput.store(2); break;   // Right pressed
    case 0xCD: TurnInput.store(0); break;   // Right released
    case 0x01: QuitRequested.store(true); break;  // Esc pressed
    case 0x39: DoorRequested.store(true); break;  // Space pressed
    case 0x17: IceTogglesPending.fetch_add(1); break;  // I pressed
    default: break;  // releases of Esc, Space and I, the E0h prefix, every other key
  }
}

void ToggleIce() {
  if (FloorTexture == FloorSlotNormal) {
    FloorTexture = FloorSlotIcy;
    IceMode = true;
    IceHeading = PlayerAngle;
  } else {
    FloorTexture = FloorSlotNormal;
    IceMode = false;
  }
}

void ApplyKeyRequests() {
  uint32_t toggles = IceTogglesPending.exchange(0);
  bool door = DoorRequested.exchange(false);
  for (uint32_t i = 0; i < toggles; ++i) ToggleIce();
  if (door) OpenDoorAhead(PlayerX, PlayerY, static_cast<uint16_t>(PlayerAngle));
}

}  // namespace qvn

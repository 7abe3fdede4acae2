// The keyboard handler and the control state it writes. The handler may run
// at any moment between two steps of the frame loop (or on another thread),
// so everything it writes is atomic and the one-shot requests are taken with
// atomic exchanges.
#pragma once

#include <atomic>
#include <cstdint>

namespace qvn {

extern std::atomic<uint8_t> TurnInput;   // 0 none, 1 left, 2 right
extern std::atomic<int16_t> MoveInput;   // 0 none, 1 forward, 2 backward
extern std::atomic<bool> QuitRequested;  // set by Esc
extern std::atomic<bool> DoorRequested;  // a Space press not yet carried out
extern std::atomic<uint32_t> IceTogglesPending;

extern bool IceMode;  // the icy motion model is active

void KeyboardIsr(uint8_t scanCode);
void ToggleIce();
// Carries out the ice toggles and the door request recorded since last time.
void ApplyKeyRequests();

}  // namespace qvn

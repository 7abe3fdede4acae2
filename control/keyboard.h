// The keyboard handler and the control state it writes. The handler may run
// at any moment between two steps of the frame loop (or on another thread),
// so everything it writes is atomic and the one-shot requests are taken with
// atomic exchanges.
#pragma once

#include <atomic>
#include <cstdint>

namespace qvn {

struct ControlState {
  std::atomic<uint8_t> TurnInput{0};   // 0 none, 1 left, 2 right
  std::atomic<int16_t> MoveInput{0};   // 0 none, 1 forward, 2 backward
  std::atomic<bool> QuitRequested{false};  // set by Esc
  std::atomic<bool> DoorRequested{false};  // a Space press not yet carried out
  std::atomic<uint32_t> IceTogglesPending{0};
  bool IceMode = false;  // the icy motion model is active
};
extern ControlState Controls;

inline std::atomic<uint8_t>& TurnInput = Controls.TurnInput;
inline std::atomic<int16_t>& MoveInput = Controls.MoveInput;
inline std::atomic<bool>& QuitRequested = Controls.QuitRequested;
inline std::atomic<bool>& DoorRequested = Controls.DoorRequested;
inline std::atomic<uint32_t>& IceTogglesPending = Controls.IceTogglesPending;
inline bool& IceMode = Controls.IceMode;

void KeyboardIsr(uint8_t scanCode);
void ToggleIce();
// Carries out the ice toggles and the door request recorded since last time.
void ApplyKeyRequests();

}  // namespace qvn

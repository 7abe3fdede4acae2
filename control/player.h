// The player's state, owned by the frame loop.
#pragma once

#include <cstdint>

namespace qvn {

extern uint16_t PlayerX, PlayerY;  // world units, 64 per cell
extern int16_t PlayerAngle;        // angle units, 0..1302
extern int16_t IceHeading;         // direction of sliding on ice
extern double TurnSpeed;           // angle units per frame
extern double MoveSpeed;           // world units per frame
extern int16_t StepX, StepY;       // this frame's displacement
extern uint16_t OldCellX, OldCellY;  // cell the last movement step began in

inline constexpr uint16_t StartX = 416, StartY = 352;  // middle of cell (7, 6)

}  // namespace qvn

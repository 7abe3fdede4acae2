// The player's state, owned by the frame loop.
#pragma once

#include <cstdint>

namespace qvn {

struct PlayerState {
  uint16_t X = 0, Y = 0;  // world units, 64 per cell
  int16_t Angle = 0;      // angle units, 0..1302
  int16_t IceHeading = 0;             // direction of sliding on ice
  double TurnSpeed = 0.0;             // angle units per frame
  double MoveSpeed = 0.0;             // world units per frame
  int16_t StepX = 0, StepY = 0;       // this frame's displacement
  uint16_t OldCellX = 0, OldCellY = 0;  // cell the last movement step began in
};
extern PlayerState Player;

inline uint16_t& PlayerX = Player.X;
inline uint16_t& PlayerY = Player.Y;
inline int16_t& PlayerAngle = Player.Angle;
inline int16_t& IceHeading = Player.IceHeading;
inline double& TurnSpeed = Player.TurnSpeed;
inline double& MoveSpeed = Player.MoveSpeed;
inline int16_t& StepX = Player.StepX;
inline int16_t& StepY = Player.StepY;
inline uint16_t& OldCellX = Player.OldCellX;
inline uint16_t& OldCellY = Player.OldCellY;

inline constexpr uint16_t StartX = 416, StartY = 352;  // middle of cell (7, 6)

}  // namespace qvn

#include "control/player.h"

namespace qvn {

uint16_t PlayerX = 0, PlayerY = 0;
int16_t PlayerAngle = 0;
int16_t IceHeading = 0;
double TurnSpeed = 0.0;
double MoveSpeed = 0.0;
int16_t StepX = 0, StepY = 0;
uint16_t OldCellX = 0, OldCellY = 0;

}  // namespace qvn

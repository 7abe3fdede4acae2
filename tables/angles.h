// Angle units: one unit is the angle between two neighbouring view columns,
// 60/217 degree, so a full turn has 1302 units. 0 points toward growing world
// x, angles grow toward growing world y; 0 and 1302 are the same direction.
#pragma once

#include <cstdint>

namespace qvn {

extern double AngleStep;  // degrees per unit
extern uint16_t AnglesPerTurn;
extern uint16_t Angle0, Angle4, Angle5, Angle30, Angle90, Angle180, Angle270, Angle360;

// Sets every value above; runs once at start-up before the tables are built.
void InitAngleConstants();

}  // namespace qvn

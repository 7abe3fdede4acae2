// Angle units: one unit is the angle between two neighbouring view columns,
// 60/217 degree, so a full turn has 1302 units. 0 points toward growing world
// x, angles grow toward growing world y; 0 and 1302 are the same direction.
#pragma once

#include <cstdint>

namespace qvn {

struct AngleConstants {
  double AngleStep = 0.0;  // degrees per unit
  uint16_t AnglesPerTurn = 0;
  uint16_t Angle0 = 0, Angle4 = 0, Angle5 = 0, Angle30 = 0, Angle90 = 0, Angle180 = 0,
           Angle270 = 0, Angle360 = 0;
};
extern AngleConstants Angles;

// The constants by their own names.
inline double& AngleStep = Angles.AngleStep;
inline uint16_t& AnglesPerTurn = Angles.AnglesPerTurn;
inline uint16_t& Angle0 = Angles.Angle0;
inline uint16_t& Angle4 = Angles.Angle4;
inline uint16_t& Angle5 = Angles.Angle5;
inline uint16_t& Angle30 = Angles.Angle30;
inline uint16_t& Angle90 = Angles.Angle90;
inline uint16_t& Angle180 = Angles.Angle180;
inline uint16_t& Angle270 = Angles.Angle270;
inline uint16_t& Angle360 = Angles.Angle360;

// Sets every value above; runs once at start-up before the tables are built.
void InitAngleConstants();

}  // namespace qvn

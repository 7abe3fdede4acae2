// Angle units: one unit is the angle between two neighbouring view columns,
// 60/217 degree, so a full turn has 1302 units. 0 points toward growing world
// x, angles grow toward growing world y; 0 and 1302 are the same direction.
#pragma once

#include <cstdint>

namespace qvn {

struct AngleConstants {
  double Step = 0.0;  // degrees per unit
  uint16_t PerTurn = 0;
  // The angles of so many degrees, in units.
  uint16_t Deg0 = 0, Deg4 = 0, Deg5 = 0, Deg30 = 0, Deg90 = 0, Deg180 = 0, Deg270 = 0, Deg360 = 0;
};
extern AngleConstants Angles;

// The constants by their own names.
inline double& AngleStep = Angles.Step;
inline uint16_t& AnglesPerTurn = Angles.PerTurn;
inline uint16_t& Angle0 = Angles.Deg0;
inline uint16_t& Angle4 = Angles.Deg4;
inline uint16_t& Angle5 = Angles.Deg5;
inline uint16_t& Angle30 = Angles.Deg30;
inline uint16_t& Angle90 = Angles.Deg90;
inline uint16_t& Angle180 = Angles.Deg180;
inline uint16_t& Angle270 = Angles.Deg270;
inline uint16_t& Angle360 = Angles.Deg360;

// Sets every value above; runs once at start-up before the tables are built.
void InitAngleConstants();

}  // namespace qvn

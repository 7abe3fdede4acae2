#include "tables/angles.h"

#include <cmath>

namespace qvn {

AngleConstants Angles;

namespace {

// Division first, then the multiplication: 30, 90 and 270 give exact halves,
// which round to the even neighbour (108, 326, 976).
uint16_t AngleOf(double degrees) {
  return static_cast<uint16_t>(std::nearbyint(AnglesPerTurn / 360.0 * degrees));
}

}  // namespace

void InitAngleConstants() {
  AngleStep = 60.0 / 217.0;
  AnglesPerTurn = static_cast<uint16_t>(std::nearbyint(360.0 / AngleStep));
  Angle0 = AngleOf(0);
  Angle4 = AngleOf(4);
  Angle5 = AngleOf(5);
  Angle30 = AngleOf(30);
  Angle90 = AngleOf(90);
  Angle180 = AngleOf(180);
  Angle270 = AngleOf(270);
  Angle360 = AngleOf(360);
}

}  // namespace qvn

// The two motion models: speeds that grow while a key is held, brake against
// the opposite key and decay without one; the icy model with gentler
// constants and a direction of travel that stays fixed while sliding.
#pragma once

#include <cstdint>

namespace qvn {

void MoveNormal(int16_t& stepX, int16_t& stepY);
void MoveIcy(int16_t& stepX, int16_t& stepY);

// The direction of a heading in radians, heading × 2 × pi / Angle360 in
// double arithmetic, as the displacement of a step takes it.
double HeadingRadians(int16_t heading);

}  // namespace qvn

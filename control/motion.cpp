#include "control/motion.h"

#include <cmath>
#include <numbers>

#include "control/keyboard.h"
#include "control/player.h"
#include "tables/angles.h"
#include "tables/exact_trig.h"

namespace qvn {

namespace {

// The constants that distinguish the two models: turn growth, turn braking,
// turn decay, move growth, move braking and move decay.
struct MotionConstants {
  double TurnGrow, TurnBrake, TurnDecay;
  double MoveGrow, MoveBrake, MoveDecay;
};

constexpr MotionConstants NormalConstants{1.2, 1.0, 0.85, 1.4, 0.4, 0.92};
constexpr MotionConstants IcyConstants{1.1, 0.2, 0.98, 1.1, 0.09, 0.99};

// Every step stores its result in a double before the next one reads it, so
// several steps may act in one call (0.0 becomes -1.0, then -1.2).
void UpdateTurnSpeed(const MotionConstants& k, uint8_t ti, int16_t mi) {
  const double maxTurn = Angle5;
  if (ti == 1 && TurnSpeed == 0.0) TurnSpeed = -1.0;
  if (ti == 2 && TurnSpeed == 0.0) TurnSpeed = 1.0;
  if (ti == 1 && TurnSpeed < 0 && TurnSpeed > -maxTurn) TurnSpeed = TurnSpeed * k.TurnGrow;
  if (ti == 2 && TurnSpeed > 0 && TurnSpeed < maxTurn) TurnSpeed = TurnSpeed * k.TurnGrow;
  if (ti == 1 && TurnSpeed > 0) TurnSpeed = TurnSpeed - k.TurnBrake;
  if (ti == 2 && TurnSpeed < 0) TurnSpeed = TurnSpeed + k.TurnBrake;
  if (ti == 0 && TurnSpeed > 1.0) TurnSpeed = TurnSpeed * k.TurnDecay;
  if (ti == 0 && TurnSpeed < -1.0) TurnSpeed = TurnSpeed * k.TurnDecay;
  // Strict on both sides: a speed of exactly 1.0 keeps turning.
  if (ti == 0 && TurnSpeed < 1.0 && TurnSpeed > -1.0) TurnSpeed = 0.0;
  // While walking the turn runs at a fixed rate.
  const double walkTurn = Angle4;
  if (ti == 1 && mi != 0) TurnSpeed = -walkTurn;
  if (ti == 2 && mi != 0) TurnSpeed = walkTurn;
  if (ti == 0 && mi != 0) TurnSpeed = 0.0;
}

// `aligned` gates the growth: on ice the player accelerates only while looking
// roughly along the direction of travel.
void UpdateMoveSpeed(const MotionConstants& k, int16_t mi, bool aligned) {
  if (mi == 1 && MoveSpeed == 0.0) MoveSpeed = 1.5;
  if (mi == 2 && MoveSpeed == 0.0) MoveSpeed = -1.0;
  if (mi == 1 && MoveSpeed > 0 && MoveSpeed < 5.0 && aligned) MoveSpeed = MoveSpeed * k.MoveGrow;
  if (mi == 2 && MoveSpeed < 0 && MoveSpeed > -5.0 && aligned) MoveSpeed = MoveSpeed * k.MoveGrow;
  if (mi == 1 && MoveSpeed < 0) MoveSpeed = MoveSpeed + k.MoveBrake;
  if (mi == 2 && MoveSpeed > 0) MoveSpeed = MoveSpeed - k.MoveBrake;
  if (mi == 0 && MoveSpeed > 1.0) MoveSpeed = MoveSpeed * k.MoveDecay;
  if (mi == 0 && MoveSpeed < -1.0) MoveSpeed = MoveSpeed * k.MoveDecay;
  // Inclusive on both sides, unlike the turn.
  if (mi == 0 && MoveSpeed <= 1.0 && MoveSpeed >= -1.0) MoveSpeed = 0.0;
}

// Correctly rounded sine and cosine: the step must not depend on the C
// library's last bit.
void StepAlong(int16_t heading, int16_t& stepX, int16_t& stepY) {
  const double phi = HeadingRadians(heading);
  stepX = static_cast<int16_t>(std::nearbyint(ExactCos(phi) * MoveSpeed));
  stepY = static_cast<int16_t>(std::nearbyint(ExactSin(phi) * MoveSpeed));
}

// One fold each way: the turn speed stays far below a full turn, and 1302
// itself is kept, not folded to 0.
void TurnView() {
  int32_t angle = static_cast<int32_t>(std::nearbyint(PlayerAngle + TurnSpeed));
  if (angle < static_cast<int32_t>(Angle0)) angle += Angle360;
  if (angle > static_cast<int32_t>(Angle360)) angle -= Angle360;
  PlayerAngle = static_cast<int16_t>(angle);
}

}  // namespace

double HeadingRadians(int16_t heading) { return heading * 2.0 * std::numbers::pi / Angle360; }

void MoveNormal(int16_t& stepX, int16_t& stepY) {
  const uint8_t ti = TurnInput.load();
  const int16_t mi = MoveInput.load();
  UpdateTurnSpeed(NormalConstants, ti, mi);
  UpdateMoveSpeed(NormalConstants, mi, true);
  StepAlong(PlayerAngle, stepX, stepY);
  TurnView();
}

void MoveIcy(int16_t& stepX, int16_t& stepY) {
  const uint8_t ti = TurnInput.load();
  const int16_t mi = MoveInput.load();
  UpdateTurnSpeed(IcyConstants, ti, mi);
  // The plain difference of the stored angles, not reduced around the turn.
  const bool aligned = std::abs(IceHeading - PlayerAngle) < static_cast<int>(Angle30);
  UpdateMoveSpeed(IcyConstants, mi, aligned);
  if (MoveSpeed == 0.0) IceHeading = PlayerAngle;
  StepAlong(IceHeading, stepX, stepY);
  TurnView();
}

}  // namespace qvn

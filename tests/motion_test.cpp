#include "control/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/keyboard.h"
#include "control/player.h"
#include "shell/driver.h"
#include "tables/angles.h"

namespace qvn {
namespace {

enum class Model { Normal, Icy };

const char* NameOf(Model m) { return m == Model::Normal ? "normal" : "icy"; }

class MotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    InitAngleConstants();
  }

  // One frame of the model with the given keys down.
  static void Frame(Model model, uint8_t turn, int16_t move) {
    TurnInput = turn;
    MoveInput = move;
    if (model == Model::Normal)
      MoveNormal(StepX, StepY);
    else
      MoveIcy(StepX, StepY);
  }

  // The speed after each of `frames` frames.
  static std::vector<double> MoveSpeeds(Model model, int16_t move, int frames) {
    std::vector<double> speeds;
    for (int f = 0; f < frames; ++f) {
      Frame(model, 0, move);
      speeds.push_back(MoveSpeed);
    }
    return speeds;
  }
  static std::vector<double> TurnSpeeds(Model model, uint8_t turn, int frames) {
    std::vector<double> speeds;
    for (int f = 0; f < frames; ++f) {
      Frame(model, turn, 0);
      speeds.push_back(TurnSpeed);
    }
    return speeds;
  }
};

// Speeds held from rest: a start value, then growth by a constant factor
// while the speed is still inside the limit, then constant. Every value is
// the double the chain of stored products gives, bit for bit.
TEST_F(MotionTest, HeldKeyFromRestGrowsGeometricallyToItsLimit) {
  struct Case {
    Model model;
    int16_t move;  // 0: a turn key instead (left)
    uint8_t turn;
    double first, factor;
    int growthFrames;  // frames after which the value no longer changes
    double approxLimit;
    std::vector<double> listed = {};  // the first frames' speeds in decimal, where known
  } cases[] = {
      {Model::Normal, 1, 0, 1.5 * 1.4, 1.4, 4, 5.7624, {2.1, 2.94, 4.116, 5.7624, 5.7624}},
      {Model::Normal, 2, 0, -1.0 * 1.4, 1.4, 5, -5.37824,
       {-1.4, -1.96, -2.744, -3.8416, -5.37824, -5.37824}},
      {Model::Icy, 1, 0, 1.5 * 1.1, 1.1, 13, 5.1784},
      {Model::Icy, 2, 0, -1.0 * 1.1, 1.1, 17, -5.0545},
      {Model::Normal, 0, 1, -1.0 * 1.2, 1.2, 16, -18.4884},
      {Model::Icy, 0, 1, -1.0 * 1.1, 1.1, 31, -19.1943},
      {Model::Normal, 0, 2, 1.0 * 1.2, 1.2, 16, 18.4884},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.model)) + " move " + std::to_string(c.move) + " turn " +
                 std::to_string(c.turn));
    SetUp();
    PlayerAngle = 200;
    IceHeading = 200;  // looking along the direction of travel
    const int frames = c.growthFrames + 5;
    std::vector<double> got = c.move != 0 ? MoveSpeeds(c.model, c.move, frames)
                                          : TurnSpeeds(c.model, c.turn, frames);
    double expected = c.first;
    for (int f = 0; f < frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      EXPECT_EQ(got[f], expected);
      if (f + 1 < c.growthFrames) expected = expected * c.factor;
    }
    EXPECT_NEAR(got.back(), c.approxLimit, 5e-5);
    for (size_t f = 0; f < c.listed.size(); ++f) EXPECT_DOUBLE_EQ(got[f], c.listed[f]) << "frame " << f + 1;
    if (c.move != 0) {
      EXPECT_EQ(TurnSpeed, 0.0);
    } else {
      EXPECT_EQ(MoveSpeed, 0.0);
    }
  }
}

// While walking the turn runs at a fixed rate whatever it was before, and
// stops at once without a turn key.
TEST_F(MotionTest, WalkingFixesTheTurnSpeed) {
  struct Case {
    uint8_t turn;
    int16_t move;
    double before, after;
  } cases[] = {
      {1, 1, 0.0, -14.0},  {1, 2, 17.5, -14.0}, {1, 1, -3.0, -14.0}, {2, 1, 0.0, 14.0},
      {2, 2, -18.4, 14.0}, {2, 1, 1.0, 14.0},   {0, 1, 9.0, 0.0},    {0, 2, -1.0, 0.0},
      {0, 1, 1.0, 0.0},
  };
  for (Model model : {Model::Normal, Model::Icy}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(NameOf(model)) + " turn " + std::to_string(c.turn) + " move " +
                   std::to_string(c.move) + " from " + std::to_string(c.before));
      SetUp();
      PlayerAngle = IceHeading = 500;
      TurnSpeed = c.before;
      Frame(model, c.turn, c.move);
      EXPECT_EQ(TurnSpeed, c.after);
      EXPECT_EQ(PlayerAngle, 500 + static_cast<int>(c.after));
    }
  }
}

TEST_F(MotionTest, ReleasedMoveKeyDecaysToZeroInTheTwentySecondFrame) {
  MoveSpeeds(Model::Normal, 1, 4);
  ASSERT_DOUBLE_EQ(MoveSpeed, 5.7624);
  PlayerAngle = 0;
  double expected = MoveSpeed;
  for (int f = 1; f <= 21; ++f) {
    Frame(Model::Normal, 0, 0);
    expected = expected * 0.92;
    ASSERT_EQ(MoveSpeed, expected) << "frame " << f;
    ASSERT_GT(MoveSpeed, 1.0);
    EXPECT_EQ(StepX, static_cast<int16_t>(std::nearbyint(expected)));
  }
  Frame(Model::Normal, 0, 0);
  EXPECT_EQ(MoveSpeed, 0.0);
  EXPECT_EQ(StepX, 0);
  EXPECT_EQ(StepY, 0);
}

// The turn is braked by exactly 1.0 a frame down to 1.0, which the strict
// zeroing keeps: the view then creeps right by one unit a frame.
TEST_F(MotionTest, BrakedTurnCanStopAtOneAndKeepTurning) {
  PlayerAngle = 400;
  Frame(Model::Normal, 2, 1);  // right while walking
  ASSERT_EQ(TurnSpeed, 14.0);
  ASSERT_EQ(PlayerAngle, 414);
  for (int f = 1; f <= 13; ++f) {
    Frame(Model::Normal, 1, 0);
    ASSERT_EQ(TurnSpeed, 14.0 - f) << "frame " << f;
  }
  ASSERT_EQ(PlayerAngle, 414 + 13 + 12 + 11 + 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
  const int16_t angle = PlayerAngle;
  for (int f = 1; f <= 5; ++f) {
    Frame(Model::Normal, 0, 0);
    EXPECT_EQ(TurnSpeed, 1.0);
    EXPECT_EQ(PlayerAngle, angle + f);
  }
  // Further braking passes through zero and grows to the left.
  Frame(Model::Normal, 1, 0);
  EXPECT_EQ(TurnSpeed, 0.0);
  Frame(Model::Normal, 1, 0);
  EXPECT_EQ(TurnSpeed, -1.0 * 1.2);
}

TEST_F(MotionTest, TurnDecayAndZeroing) {
  struct Case {
    Model model;
    double before, after;
  } cases[] = {
      {Model::Normal, 14.0, 14.0 * 0.85}, {Model::Normal, -14.0, -14.0 * 0.85},
      {Model::Icy, 14.0, 14.0 * 0.98},    {Model::Icy, -2.0, -2.0 * 0.98},
      // Decayed below 1.0 in magnitude in the same call, then zeroed.
      {Model::Normal, 1.1, 0.0},          {Model::Normal, -1.15, 0.0},
      {Model::Normal, 0.999, 0.0},        {Model::Normal, -0.5, 0.0},
      {Model::Normal, 1.0, 1.0},          {Model::Normal, -1.0, -1.0},
      {Model::Icy, 1.0, 1.0},             {Model::Icy, 1.01, 0.0},
      {Model::Icy, -1.03, -1.03 * 0.98}, {Model::Icy, -1.02, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.model)) + " from " + std::to_string(c.before));
    SetUp();
    PlayerAngle = IceHeading = 600;
    TurnSpeed = c.before;
    Frame(c.model, 0, 0);
    EXPECT_EQ(TurnSpeed, c.after);
  }
}

TEST_F(MotionTest, OpposingKeysBrakeLinearly) {
  struct Case {
    Model model;
    uint8_t turn;
    int16_t move;
    double turnBefore, moveBefore, turnAfter, moveAfter;
  } cases[] = {
      {Model::Normal, 1, 0, 5.0, 0.0, 4.0, 0.0},
      {Model::Normal, 2, 0, -5.0, 0.0, -4.0, 0.0},
      {Model::Icy, 1, 0, 5.0, 0.0, 5.0 - 0.2, 0.0},
      {Model::Icy, 2, 0, -5.0, 0.0, -5.0 + 0.2, 0.0},
      // A growth step cannot follow a brake in the same call: the sign is
      // tested before the subtraction.
      {Model::Normal, 1, 0, 0.5, 0.0, 0.5 - 1.0, 0.0},
      {Model::Normal, 0, 1, 0.0, -3.0, 0.0, -3.0 + 0.4},
      {Model::Normal, 0, 2, 0.0, 3.0, 0.0, 3.0 - 0.4},
      {Model::Normal, 0, 2, 0.0, 0.2, 0.0, 0.2 - 0.4},
      {Model::Icy, 0, 1, 0.0, -3.0, 0.0, -3.0 + 0.09},
      {Model::Icy, 0, 2, 0.0, 3.0, 0.0, 3.0 - 0.09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.model)) + " turn " + std::to_string(c.turn) + " move " +
                 std::to_string(c.move));
    SetUp();
    PlayerAngle = IceHeading = 600;
    TurnSpeed = c.turnBefore;
    MoveSpeed = c.moveBefore;
    Frame(c.model, c.turn, c.move);
    EXPECT_EQ(TurnSpeed, c.turnAfter);
    EXPECT_EQ(MoveSpeed, c.moveAfter);
  }
}

TEST_F(MotionTest, MoveDecayZeroesInclusiveOfOne) {
  struct Case {
    Model model;
    double before, after;
  } cases[] = {
      {Model::Normal, 1.0, 0.0},   {Model::Normal, -1.0, 0.0},
      {Model::Normal, 0.3, 0.0},   {Model::Normal, 1.05, 0.0},  // 0.966 after the decay
      {Model::Normal, 1.1, 1.1 * 0.92},
      {Model::Normal, -4.0, -4.0 * 0.92},
      {Model::Icy, 1.01, 0.0},     {Model::Icy, 1.02, 1.02 * 0.99},
      {Model::Icy, -3.0, -3.0 * 0.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.model)) + " from " + std::to_string(c.before));
    SetUp();
    PlayerAngle = IceHeading = 600;
    MoveSpeed = c.before;
    Frame(c.model, 0, 0);
    EXPECT_EQ(MoveSpeed, c.after);
  }
}

// The displacement uses the angle before this frame's turn (the view in the normal
// model, the direction of travel on ice), rounds half to even, and the view
// then turns by the rounded sum with one fold.
TEST_F(MotionTest, DisplacementAlongTheHeadingBeforeTheTurn) {
  struct Case {
    Model model;
    int16_t angle, heading;
    double speed;  // kept by holding Up at a speed past growth, or on ice off-heading
    uint8_t turn;
    int16_t stepX, stepY, angleAfter;
  } cases[] = {
      {Model::Normal, 0, 0, 5.7624, 0, 6, 0, 0},
      {Model::Normal, 217, 0, 5.7624, 0, 3, 5, 217},    // 60 degrees
      {Model::Normal, 326, 0, 5.7624, 0, 0, 6, 326},
      {Model::Normal, 651, 0, 5.7624, 0, -6, 0, 651},
      {Model::Normal, 976, 0, 5.7624, 0, 0, -6, 976},
      {Model::Normal, 1302, 0, 5.7624, 0, 6, 0, 1302},
      {Model::Normal, 0, 0, 5.7624, 2, 6, 0, 14},        // turns after the step
      {Model::Normal, 1296, 0, 5.7624, 2, 6, 0, 8},      // 1310 folded
      {Model::Normal, 5, 0, 5.7624, 1, 6, 0, 1293},      // -9 folded
      // Ice: along the heading, not the view.
      {Model::Icy, 326, 0, 5.7624, 0, 6, 0, 326},
      {Model::Icy, 0, 976, 5.7624, 0, 0, -6, 0},
      // Halves go to the even neighbour: 1.5 and -1.5 both to magnitude 2.
      {Model::Icy, 300, 0, 1.5, 0, 2, 0, 300},
      {Model::Icy, 300, 651, 1.5, 0, -2, 0, 300},
      {Model::Icy, 300, 1302, 1.5, 0, 2, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.model)) + " angle " + std::to_string(c.angle) +
                 " heading " + std::to_string(c.heading));
    SetUp();
    PlayerAngle = c.angle;
    IceHeading = c.heading;
    MoveSpeed = c.speed;
    Frame(c.model, c.turn, 1);
    EXPECT_EQ(MoveSpeed, c.speed);  // past growth or off the heading: unchanged
    EXPECT_EQ(StepX, c.stepX);
    EXPECT_EQ(StepY, c.stepY);
    EXPECT_EQ(PlayerAngle, c.angleAfter);
    EXPECT_EQ(IceHeading, c.heading);
  }
}

TEST_F(MotionTest, ViewAngleFoldsOnceAndRoundsHalfToEven) {
  struct Case {
    int16_t angle;
    uint8_t turn;
    double before;  // the turn speed before the call; the call makes it `used`
    double used;
    int16_t after;
  } cases[] = {
      {1300, 2, 2.0, 2.4, 1302},   // 1302.4: kept, not folded to 0
      {1300, 1, 4.0, 3.0, 1},      // 1303 folded
      {1, 1, -1.0, -1.2, 0},       // -0.2 rounds to 0, kept
      {1, 2, -3.0, -2.0, 1301},    // -1 folded
      {1302, 2, 0.0, 1.2, 1},      // 1303.2
      {0, 1, 0.0, -1.2, 1301},     // -1.2
      {10, 1, 1.5, 0.5, 10},       // 10.5 to even
      {11, 1, 1.5, 0.5, 12},       // 11.5 to even
      {11, 2, -1.5, -0.5, 10},     // 10.5 to even
      {12, 2, -1.5, -0.5, 12},     // 11.5 to even
      {1301, 1, 1.5, 0.5, 1302},   // 1301.5 to even, kept
      {1302, 1, 1.5, 0.5, 1302},   // 1302.5 to even, kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + " + " + std::to_string(c.used));
    SetUp();
    PlayerAngle = c.angle;
    TurnSpeed = c.before;
    Frame(Model::Normal, c.turn, 0);
    ASSERT_EQ(TurnSpeed, c.used);
    EXPECT_EQ(PlayerAngle, c.after);
  }
}

TEST_F(MotionTest, IceAcceleratesOnlyAlongTheHeadingByThePlainDifference) {
  struct Case {
    int16_t heading, angle;
    bool grows;
  } cases[] = {
      {300, 300, true},  {300, 407, true},   {300, 193, true},  {300, 408, false},
      {300, 192, false}, {5, 1300, false},   // 1295 apart, though 7 around the turn
      {1300, 1290, true}, {0, 1302, false},
  };
  for (int16_t move : {1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("move " + std::to_string(move) + " heading " + std::to_string(c.heading) +
                   " angle " + std::to_string(c.angle));
      SetUp();
      IceHeading = c.heading;
      PlayerAngle = c.angle;
      const double start = move == 1 ? 2.0 : -2.0;
      MoveSpeed = start;
      Frame(Model::Icy, 0, move);
      EXPECT_EQ(MoveSpeed, c.grows ? start * 1.1 : start);
      EXPECT_EQ(IceHeading, c.heading);
      // The normal model has no such gate.
      SetUp();
      IceHeading = c.heading;
      PlayerAngle = c.angle;
      MoveSpeed = start;
      Frame(Model::Normal, 0, move);
      EXPECT_EQ(MoveSpeed, start * 1.4);
    }
  }
}

// Braking on ice passes through zero without touching the heading, then
// backs along the old heading, accelerating only while the view is near it.
TEST_F(MotionTest, IceBrakesThroughZeroAndBacksAlongTheOldHeading) {
  struct Case {
    int16_t angle;
    bool accelerates;
  } cases[] = {{300, true}, {407, true}, {408, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("view " + std::to_string(c.angle));
    SetUp();
    IceHeading = 300;
    PlayerAngle = c.angle;
    MoveSpeed = 0.2;
    double expected = 0.2;
    for (int f = 1; f <= 3; ++f) {
      Frame(Model::Icy, 0, 2);
      expected = expected - 0.09;
      ASSERT_EQ(MoveSpeed, expected) << "frame " << f;
    }
    ASSERT_LT(MoveSpeed, 0.0);
    for (int f = 4; f <= 8; ++f) {
      Frame(Model::Icy, 0, 2);
      if (c.accelerates) expected = expected * 1.1;
      ASSERT_EQ(MoveSpeed, expected) << "frame " << f;
    }
    EXPECT_EQ(IceHeading, 300);
    EXPECT_EQ(PlayerAngle, c.angle);
  }
}

TEST_F(MotionTest, IceHeadingFollowsTheViewOnlyAtRest) {
  // At rest the heading takes the view before the turn.
  IceHeading = 100;
  PlayerAngle = 700;
  Frame(Model::Icy, 2, 0);
  EXPECT_EQ(IceHeading, 700);
  EXPECT_EQ(PlayerAngle, 701);  // 1.0 * 1.1 rounds to 1
  EXPECT_EQ(StepX, 0);
  EXPECT_EQ(StepY, 0);

  // Starting to move: the speed is 1.5 once the first press has set it, so the heading is not taken.
  SetUp();
  IceHeading = 100;
  PlayerAngle = 150;
  Frame(Model::Icy, 0, 1);
  EXPECT_EQ(IceHeading, 100);
  EXPECT_EQ(MoveSpeed, 1.5 * 1.1);

  // Sliding and turning: the heading stays.
  for (int f = 0; f < 10; ++f) Frame(Model::Icy, 1, 1);
  EXPECT_EQ(IceHeading, 100);
  EXPECT_EQ(PlayerAngle, 150 - 140);

  // Coming to rest in this call: the heading is the view, the step is zero.
  SetUp();
  IceHeading = 100;
  PlayerAngle = 150;
  MoveSpeed = 1.0;
  Frame(Model::Icy, 0, 0);
  EXPECT_EQ(MoveSpeed, 0.0);
  EXPECT_EQ(IceHeading, 150);

  // The normal model never touches it.
  SetUp();
  IceHeading = 100;
  PlayerAngle = 150;
  Frame(Model::Normal, 0, 0);
  EXPECT_EQ(IceHeading, 100);
}

TEST_F(MotionTest, SeveralStepsActInOneCall) {
  // From rest the start value and the growth both apply.
  Frame(Model::Normal, 1, 0);
  EXPECT_EQ(TurnSpeed, -1.0 * 1.2);
  SetUp();
  Frame(Model::Icy, 2, 0);
  EXPECT_EQ(TurnSpeed, 1.0 * 1.1);
  SetUp();
  Frame(Model::Normal, 0, 2);
  EXPECT_EQ(MoveSpeed, -1.0 * 1.4);
}

}  // namespace
}  // namespace qvn

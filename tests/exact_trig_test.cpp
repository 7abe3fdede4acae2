#include "tables/exact_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "control/motion.h"
#include "tables/angles.h"
#include "tables/exact_trig_constants.h"
#include "tables/tables.h"
#include "tests/support/test_data.h"

#ifdef QVN_HAVE_MPFR
#include <mpfr.h>
#endif

namespace qvn {
namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every double the engine takes the sine or cosine of: the degree functions'
// arguments as BuildTables forms them, the floor tables' angles and the
// motion step's headings.
std::vector<double> EngineArguments() {
  InitAngleConstants();
  std::vector<double> args;
  double a = 30.0;
  for (int c = 0; c <= 107; ++c, a -= AngleStep) args.push_back(DegreesToRadians(90.0 - a));
  for (int c = 108; c <= 217; ++c, a += AngleStep) args.push_back(DegreesToRadians(90.0 - a));
  a = 0.0;
  for (int i = 0; i <= AnglesPerTurn; ++i, a += AngleStep) args.push_back(DegreesToRadians(a));
  for (int c = 0; c < ViewColumns; ++c) args.push_back(FloorAngle(c - Angle30));
  for (int i = 0; i <= AnglesPerTurn; ++i) args.push_back(FloorAngle(i));
  for (int h = 0; h <= AnglesPerTurn; ++h) args.push_back(HeadingRadians(int16_t(h)));
  return args;
}

TEST(ExactTrig, ZerosInfinitiesAndTinyArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(Bits(ExactSin(0.0)), Bits(0.0));
  EXPECT_EQ(Bits(ExactSin(-0.0)), Bits(-0.0));
  EXPECT_EQ(ExactCos(-0.0), 1.0);
  for (double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(ExactSin(x))) << x;
    EXPECT_TRUE(std::isnan(ExactCos(x))) << x;
    EXPECT_TRUE(std::isnan(AccurateSin(x))) << x;
  }
  // Below 2^-27 the sine rounds to the argument and the cosine to 1.
  for (double x : {tiny, -tiny, 0x1.fffffffffffffp-28, -0x1p-1000}) {
    EXPECT_EQ(ExactSin(x), x) << x;
    EXPECT_EQ(ExactCos(x), 1.0) << x;
  }
  EXPECT_LT(ExactSin(0x1.fffffffffffffp-26), 0x1.fffffffffffffp-26);  // sin x < x shows here
  EXPECT_LT(ExactCos(0x1p-26), 1.0);
}

// The double-double path and the big-integer path share no constant and no
// arithmetic, so their agreement is a check on both wherever MPFR is missing.
TEST(ExactTrig, BothPathsAgreeAndKeepTheSymmetries) {
  std::vector<double> args = EngineArguments();
  std::mt19937_64 random(14);
  for (int i = 0; i < 1000; ++i) args.push_back(std::ldexp(double(random() >> 11), -53) * 600 - 300);
  for (double x : args) {
    ASSERT_EQ(Bits(ExactSin(x)), Bits(AccurateSin(x))) << std::hexfloat << x;
    ASSERT_EQ(Bits(ExactCos(x)), Bits(AccurateCos(x))) << std::hexfloat << x;
    ASSERT_EQ(Bits(ExactSin(-x)), Bits(-ExactSin(x))) << std::hexfloat << x;
    ASSERT_EQ(Bits(ExactCos(-x)), Bits(ExactCos(x))) << std::hexfloat << x;
  }
}

#ifdef QVN_HAVE_MPFR

double Mpfr(double x, bool sine) {
  mpfr_t a, y;
  mpfr_init2(a, 53);
  mpfr_init2(y, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  if (sine) mpfr_sin(y, a, MPFR_RNDN);
  else mpfr_cos(y, a, MPFR_RNDN);
  const double r = mpfr_get_d(y, MPFR_RNDN);
  mpfr_clear(a);
  mpfr_clear(y);
  return r;
}

void ExpectCorrectlyRounded(double x, bool alsoAccurate = false) {
  const double s = Mpfr(x, true), c = Mpfr(x, false);
  ASSERT_EQ(Bits(ExactSin(x)), Bits(s)) << "sin " << std::hexfloat << x;
  ASSERT_EQ(Bits(ExactCos(x)), Bits(c)) << "cos " << std::hexfloat << x;
  if (!alsoAccurate) return;
  ASSERT_EQ(Bits(AccurateSin(x)), Bits(s)) << "sin " << std::hexfloat << x;
  ASSERT_EQ(Bits(AccurateCos(x)), Bits(c)) << "cos " << std::hexfloat << x;
}

double Uniform(std::mt19937_64& random, double lo, double hi) {
  return lo + (hi - lo) * std::ldexp(double(random() >> 11), -53);
}

// The error bound of the double-double path rests on its constants: a wrong
// low part would make rare results wrong, which no sample of arguments finds.
TEST(ExactTrigAgainstMpfr, ConstantsAreAccurate) {
  mpfr_t exact, sum, error;
  mpfr_inits2(400, exact, sum, error, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(exact, MPFR_RNDN);
  mpfr_div_2ui(exact, exact, 1, MPFR_RNDN);
  mpfr_set_d(sum, trig::C1, MPFR_RNDN);
  for (double c : {trig::C2, trig::C3, trig::C4}) mpfr_add_d(sum, sum, c, MPFR_RNDN);
  mpfr_sub(error, sum, exact, MPFR_RNDN);
  EXPECT_LT(std::fabs(mpfr_get_d(error, MPFR_RNDN)), 0x1p-195);
  // k × C1 and k × C2 exact for k < 2^9: at most 44 significant bits.
  for (double c : {trig::C1, trig::C2}) {
    int e;
    const double scaled = std::ldexp(std::frexp(c, &e), 44);
    EXPECT_EQ(scaled, std::trunc(scaled)) << c;
  }
  mpfr_set_ui(exact, 1, MPFR_RNDN);
  for (int n = 0; n < 30; ++n) {
    if (n > 0) mpfr_div_ui(exact, exact, n, MPFR_RNDN);
    mpfr_set_d(sum, trig::InverseFactorial[n].hi, MPFR_RNDN);
    mpfr_add_d(sum, sum, trig::InverseFactorial[n].lo, MPFR_RNDN);
    mpfr_sub(error, sum, exact, MPFR_RNDN);
    mpfr_div(error, error, exact, MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(error, MPFR_RNDN)), 0x1p-106) << n;
  }
  EXPECT_EQ(trig::TwoOverPi, 2 / 3.141592653589793);
  mpfr_clears(exact, sum, error, static_cast<mpfr_ptr>(nullptr));
}

TEST(ExactTrigAgainstMpfr, EveryArgumentTheEngineTakesOnBothPaths) {
  for (double x : EngineArguments()) ExpectCorrectlyRounded(x, true);
}

// A million arguments spread over the engine's range, -0.53 (the floor
// caster's leftmost column) to just past 2 pi, in shards that run side by side.
class MillionArguments : public ::testing::TestWithParam<int> {};

TEST_P(MillionArguments, InTheEnginesRange) {
  std::mt19937_64 random(1000 + GetParam());
  for (int i = 0; i < 125000; ++i) ExpectCorrectlyRounded(Uniform(random, -0.6, 6.3));
}

INSTANTIATE_TEST_SUITE_P(ExactTrigAgainstMpfr, MillionArguments, ::testing::Range(0, 8));

TEST(ExactTrigAgainstMpfr, WiderRangesAndHardArguments) {
  std::mt19937_64 random(15);
  for (int i = 0; i < 40000; ++i) ExpectCorrectlyRounded(Uniform(random, -256, 256));
  for (int i = 0; i < 2000; ++i) ExpectCorrectlyRounded(Uniform(random, 256, 1e6), i < 200);
  for (int i = 0; i < 100; ++i) ExpectCorrectlyRounded(std::ldexp(Uniform(random, 1, 2), int(random() % 1023)), true);
  // Next to multiples of pi/2 the reduction cancels most bits.
  for (int k = 1; k <= 170; ++k) {
    double x = k * 1.5707963267948966;
    for (int step = 0; step < 4; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 9; ++step, x = std::nextafter(x, 1e9)) ExpectCorrectlyRounded(x, step == 4);
  }
  // Around the tiny-argument limit and over every binade below it.
  for (int e = -40; e <= -20; ++e)
    for (int i = 0; i < 200; ++i) ExpectCorrectlyRounded(std::ldexp(Uniform(random, 1, 2), e));
  for (int e = -1074; e < -40; e += 7) ExpectCorrectlyRounded(std::ldexp(1.0, e));
}

TEST(ExactTrigAgainstMpfr, AccuratePathOnRandomArguments) {
  std::mt19937_64 random(16);
  for (int i = 0; i < 4000; ++i) {
    const double x = Uniform(random, -0.6, 6.3);
    ASSERT_EQ(Bits(AccurateSin(x)), Bits(Mpfr(x, true))) << std::hexfloat << x;
    ASSERT_EQ(Bits(AccurateCos(x)), Bits(Mpfr(x, false))) << std::hexfloat << x;
  }
}

class TablesAgainstMpfr : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = test::InstallHeadless(dir.path());
    InitAngleConstants();
    BuildTables();
  }
  void TearDown() override { ReleaseTables(); }

  // The distance of 1024 × f(x) (f = sin, cos or 1 / cos) from the nearest
  // half-integer, computed with 256 bits, and the integer it rounds to.
  static std::pair<double, long> TieDistance(double x, int f) {
    mpfr_t a, y;
    mpfr_init2(a, 256);
    mpfr_init2(y, 256);
    mpfr_set_d(a, x, MPFR_RNDN);
    if (f == 0) mpfr_sin(y, a, MPFR_RNDN);
    else mpfr_cos(y, a, MPFR_RNDN);
    if (f == 2) mpfr_ui_div(y, 1, y, MPFR_RNDN);
    mpfr_mul_ui(y, y, 1024, MPFR_RNDN);
    const long rounded = mpfr_get_si(y, MPFR_RNDN);
    mpfr_sub_si(y, y, rounded, MPFR_RNDN);
    const double distance = 0.5 - std::fabs(mpfr_get_d(y, MPFR_RNDN));
    mpfr_clear(a);
    mpfr_clear(y);
    return {distance, rounded};
  }

  test::TempDir dir;
  std::unique_ptr<test::CapturePlatform> platform;
};

TEST_F(TablesAgainstMpfr, RealTablesHoldTheCorrectlyRoundedTangents) {
  double a = 0.0;
  for (int i = 0; i <= AnglesPerTurn; ++i, a += AngleStep) {
    const double r = DegreesToRadians(a);
    const double tangent = Mpfr(r, true) / Mpfr(r, false);
    if (i != Angle90 && i != Angle270) {
      ASSERT_EQ(Bits(YNextTable[i]), Bits(64.0 * tangent)) << i;
      ASSERT_EQ(Bits(TangensTable[i]), Bits(tangent)) << i;
    }
    if (i != Angle0 && i != Angle180 && i != Angle360) {
      ASSERT_EQ(Bits(XNextTable[i]), Bits(64.0 / tangent)) << i;
    }
  }
}

// Every integer table entry is the exact value rounded, and lies so far from
// a rounding tie that any computation accurate to 10^-9 gives it: double and
// the x87 extended format alike, whatever the C library.
TEST_F(TablesAgainstMpfr, IntegerTablesLieFarFromRoundingTies) {
  double a = 30.0;
  for (int c = 0; c < ViewColumns; ++c) {
    const auto [distance, rounded] = TieDistance(DegreesToRadians(90.0 - a), 0);
    EXPECT_GT(distance, 0.0037) << "fisheye " << c;
    EXPECT_EQ(FisheyeTable[c], rounded) << c;
    a = c <= 107 ? a - AngleStep : a + AngleStep;  // as BuildTables steps it
  }
  double closest = 1;
  for (int c = 0; c < ViewColumns; ++c) {
    const auto [distance, rounded] = TieDistance(FloorAngle(c - Angle30), 2);
    closest = std::min(closest, distance);
    EXPECT_EQ(FloorInvCosTable[c], rounded) << c;
  }
  for (int i = 0; i <= AnglesPerTurn; ++i) {
    const auto [sd, s] = TieDistance(FloorAngle(i), 0);
    const auto [cd, k] = TieDistance(FloorAngle(i), 1);
    closest = std::min({closest, sd, cd});
    EXPECT_EQ(FloorSinusTable[i], s) << i;
    EXPECT_EQ(FloorCosinusTable[i], k) << i;
  }
  EXPECT_GT(closest, 4e-6);
  // 5222400 / n is at least 1 / 200 from a half unless it is one, which it is not.
  for (int n = 1; n <= 100; ++n) EXPECT_NE(5222400 % n * 2, n) << n;
}

#endif  // QVN_HAVE_MPFR

}  // namespace
}  // namespace qvn

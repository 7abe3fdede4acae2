/*
 * Checks software arithmetic on numbers made of a sign, a 64-bit mantissa and a binary exponent.
 * Hand-worked cases come first: they pin exact mantissas for conversion, sums, products,
 * quotients, narrowing to double and fixed-point text, mostly at ties and carries. Where long
 * double has a 64-bit mantissa, a second group runs the same functions on pseudo-random operands
 * and compares them with native arithmetic, going through a pair of converters between the two
 * forms. That group is compiled out elsewhere, so the hand-worked cases must stand on their own.
 */
#include "tables/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>

namespace qvn {
namespace {

// The lowest mantissa with its top bit set. With exponent e it stands for 2^(63 + e), so one half
// is Top with exponent -64.
constexpr uint64_t Top = uint64_t{1} << 63;

// The value is mantissa × 2^exponent. Nothing is normalised here: a nonzero mantissa must already
// have its top bit set, and zero is written as mantissa 0 with exponent 0.
Extended Make(uint64_t mantissa, int32_t exponent, bool negative = false) {
  return {negative, mantissa, exponent};
}

// The exponent follows from the size of the value: 18.2 lies between 2^4 and 2^5, so the top
// mantissa bit is worth 2^4 and the exponent is 4 - 63 = -59.
TEST(Extended, DecimalConstantsAreTheNearestValues) {
  EXPECT_EQ(ExtendedRatio(182, 10), Make(0x919999999999999Au, -59));  // 18.2, rounded up
  EXPECT_EQ(ExtendedRatio(3272, 10000000), Make(0xAB8C0A64DDD02A4Fu, -75));
  EXPECT_EQ(ExtendedRatio(-1, 3), Make(0xAAAAAAAAAAAAAAABu, -65, true));
  // The magnitude 2^63 does not fit in int64_t, so this fails if the sign is removed by a signed
  // negation.
  EXPECT_EQ(ExtendedFromInteger(INT64_MIN), Make(Top, 0, true));
  EXPECT_EQ(ExtendedFromInteger(INT64_MAX), Make(0xFFFFFFFFFFFFFFFEu, -1));
  EXPECT_EQ(ExtendedFromInteger(-6), Make(0xC000000000000000u, -61, true));
  EXPECT_EQ(ExtendedFromInteger(0), Make(0, 0));
}

// Below 2^64 neighbouring values are 1 apart, from 2^64 on they are 2 apart, so subtracting a
// little from 2^64 needs a finer rounding step than the larger operand has.
TEST(Extended, SumsRoundHalfToEvenWithEveryBitThatFellOffCounted) {
  const Extended half = Make(Top, -64);
  struct Case {
    const char* what;
    Extended a, b, sum;
  } cases[] = {
      {"2^63 + 1 + 1/2: a tie, up to the even 2^63 + 2", Make(Top + 1, 0), half, Make(Top + 2, 0)},
      {"2^63 + 1/2: a tie, stays at the even 2^63", Make(Top, 0), half, Make(Top, 0)},
      {"2^63 + 1/2 + 2^-64: above the tie", Make(Top, 0), Make(Top + 1, -64), Make(Top + 1, 0)},
      {"2^64 - 1/2: a tie between 2^64 - 1 and 2^64", Make(Top, 1), Make(Top, -64, true),
       Make(Top, 1)},
      {"2^64 - 1/2 - 2^-64: below the tie", Make(Top, 1), Make(Top + 1, -64, true),
       Make(~uint64_t{0}, 0)},
      {"2^64 - 2^-100: back to 2^64", Make(Top, 1), Make(Top, -163, true), Make(Top, 1)},
      {"2^64 - 3/4: down to 2^64 - 1", Make(Top, 1), Make(0xC000000000000000u, -64, true),
       Make(~uint64_t{0}, 0)},
      {"exact cancellation gives +0", Make(Top + 5, 3, true), Make(Top + 5, 3), Make(0, 0)},
      {"cancellation to the last bits", Make(Top + 5, 3), Make(Top + 4, 3, true), Make(Top, -60)},
      {"-0 + -0 = -0", Make(0, 0, true), Make(0, 0, true), Make(0, 0, true)},
      {"far below half a unit", Make(Top + 1, 0), Make(~uint64_t{0}, -200), Make(Top + 1, 0)},
  };
  // Both orders are tried, so the result cannot depend on the larger operand coming first.
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedAdd(c.a, c.b), c.sum) << c.what;
    EXPECT_EQ(ExtendedAdd(c.b, c.a), c.sum) << c.what;
  }
  EXPECT_EQ(ExtendedSubtract(Make(Top, 1), Make(Top, -64)), Make(Top, 1));
}

TEST(Extended, ProductsAndQuotientsRoundToNearest) {
  // (2^64 - 1)^2 = (2^64 - 2) × 2^64 + 1: the low 1 is dropped.
  EXPECT_EQ(ExtendedMultiply(Make(~uint64_t{0}, 0), Make(~uint64_t{0}, 0)),
            Make(0xFFFFFFFFFFFFFFFEu, 64));
  // The mantissa product is 1.5 × 2^126, one bit short of 128, so it moves down by 63 places and
  // not 64: 0 + 2 + 63 = 65.
  EXPECT_EQ(ExtendedMultiply(Make(Top, 0, true), Make(0xC000000000000000u, 2)),
            Make(0xC000000000000000u, 65, true));
  EXPECT_EQ(ExtendedMultiply(Make(Top, 0), Make(0, 0, true)), Make(0, 0, true));
  // The endless quotient bits are cut above half a unit for 2/3, which rounds up to ...AB, and
  // below half for 1/7, which rounds down to ...49.
  EXPECT_EQ(ExtendedDivide(ExtendedFromInteger(2), ExtendedFromInteger(3)),
            Make(0xAAAAAAAAAAAAAAABu, -64));
  EXPECT_EQ(ExtendedDivide(ExtendedFromInteger(1), ExtendedFromInteger(-7)),
            Make(0x9249249249249249u, -66, true));
  EXPECT_EQ(ExtendedDivide(ExtendedFromInteger(0), ExtendedFromInteger(-7)), Make(0, 0, true));
  EXPECT_THROW(ExtendedDivide(ExtendedFromInteger(1), ExtendedFromInteger(0)), std::domain_error);
}

// A double keeps 53 of the 64 bits, so the unit is 0x800 and a tie is exactly 0x400 in the dropped
// part.
TEST(Extended, ToDoubleRoundsTheLowElevenBitsHalfToEven) {
  EXPECT_EQ(ExtendedToDouble(Make(Top | 0x400, 0)), 0x1p63);             // tie, even
  EXPECT_EQ(ExtendedToDouble(Make(Top | 0xC00, 0)), 0x1p63 + 0x1p12);    // tie, up to even
  EXPECT_EQ(ExtendedToDouble(Make(Top | 0x401, 0)), 0x1p63 + 0x1p11);    // above the tie
  EXPECT_EQ(ExtendedToDouble(Make(~uint64_t{0}, -64)), 1.0);             // carries into 2^53
  EXPECT_EQ(ExtendedToDouble(Make(0xC90FDAA22168C235u, -62, true)), -3.141592653589793);
  EXPECT_TRUE(std::signbit(ExtendedToDouble(Make(0, 0, true))));
}

// A negative value that rounds to zero keeps its minus sign, 2^70 needs more integer digits than
// 64 bits hold, and 18 decimals is the most accepted.
TEST(Extended, FixedTextRoundsTheExactBinaryValueHalfToEven) {
  struct Case {
    Extended value;
    int decimals;
    const char* text;
  } cases[] = {
      {Make(Top, -66), 2, "0.12"},                 // 0.125, a tie
      {Make(0xC000000000000000u, -65), 2, "0.38"},  // 0.375
      {Make(0xA000000000000000u, -62), 0, "2"},    // 2.5 to no decimals
      {Make(0xE000000000000000u, -62), 0, "4"},    // 3.5
      {Make(0x919999999999999Au, -59), 2, "18.20"},
      {Make(0x919999999999999Au, -59), 18, "18.200000000000000001"},  // a hair above 18.2
      {Make(0x919999999999999Au, -59), 17, "18.20000000000000000"},
      {Make(0xAAAAAAAAAAAAAAABu, -65), 18, "0.333333333333333333"},
      {Make(0, 0, true), 2, "-0.00"},
      {Make(Top, -73, true), 2, "-0.00"},          // -2^-10
      {Make(Top, -63 - 4, true), 2, "-0.06"},      // -0.0625
      {Make(Top, 7), 2, "1180591620717411303424.00"},  // 2^70
      {Make(Top, -200), 3, "0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtendedFixed(c.value, c.decimals), c.text) << c.text;
  EXPECT_THROW(ExtendedFixed(Make(Top, 0), 19), std::invalid_argument);
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format, every operation must agree with it
// bit for bit, and the text with the C library's.

long double Native(const Extended& e) {
  const long double m = std::ldexp(static_cast<long double>(e.Mantissa), e.Exponent);
  return e.Negative ? -m : m;
}

// Zero is handled first because v < 0 is false for -0 and would lose its sign. Otherwise frexp
// gives a fraction in [1/2, 1), so scaling by 2^64 sets the top bit: 1.0 becomes Top with exponent
// 1 - 64 = -63.
Extended FromNative(long double v) {
  if (v == 0) return Make(0, 0, std::signbit(v));
  int exponent;
  const long double fraction = std::frexp(std::fabs(v), &exponent);
  return Make(static_cast<uint64_t>(std::ldexp(fraction, 64)), exponent - 64, v < 0);
}

TEST(ExtendedAgainstX87, EveryOperationOverRandomOperands) {
  std::mt19937_64 random(14);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    // Mantissas with long runs of ones or zeros make ties and carries common.
    uint64_t ma = random() | Top, mb = random() | Top;
    // The shift is at most 63, so the top bit survives and the mantissa stays normalised.
    if (bits & 1) ma &= ~uint64_t{0} << (bits >> 8) % 64;
    if (bits & 2) mb |= (uint64_t{1} << (bits >> 16) % 64) - 1;
    // Exponents run from -130 to 9, so the operands are often close enough to interact and
    // sometimes too far apart.
    const Extended a = Make(ma, static_cast<int32_t>((bits >> 24) % 140) - 130, bits & 4);
    const Extended b = Make(mb, static_cast<int32_t>((bits >> 32) % 140) - 130, bits & 8);
    const long double na = Native(a), nb = Native(b);
    ASSERT_EQ(ExtendedAdd(a, b), FromNative(na + nb)) << i;
    ASSERT_EQ(ExtendedSubtract(a, b), FromNative(na - nb)) << i;
    ASSERT_EQ(ExtendedMultiply(a, b), FromNative(na * nb)) << i;
    ASSERT_EQ(ExtendedDivide(a, b), FromNative(na / nb)) << i;
    ASSERT_EQ(ExtendedToDouble(a), static_cast<double>(na)) << i;
    const int decimals = static_cast<int>((bits >> 40) % 19);
    char text[128];
    std::snprintf(text, sizeof text, "%.*Lf", decimals, na);
    ASSERT_EQ(ExtendedFixed(a, decimals), text) << i;
  }
}

TEST(ExtendedAgainstX87, DecimalReadingAndIntegers) {
  EXPECT_EQ(ExtendedRatio(182, 10), FromNative(18.2L));
  EXPECT_EQ(ExtendedRatio(3272, 10000000), FromNative(0.0003272L));
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    // The random shift spreads the magnitudes from full 64-bit values down to 0 and -1.
    const int64_t n = static_cast<int64_t>(random()) >> (random() % 64);
    // Setting the low bit keeps the divisor from being zero.
    const int64_t d = (static_cast<int64_t>(random()) >> (random() % 64)) | 1;
    ASSERT_EQ(ExtendedFromInteger(n), FromNative(static_cast<long double>(n))) << n;
    // Both integers convert to long double exactly, so the native quotient is rounded only once.
    ASSERT_EQ(ExtendedRatio(n, d), FromNative(static_cast<long double>(n) / d)) << n << "/" << d;
  }
}
#endif

}  // namespace
}  // namespace qvn

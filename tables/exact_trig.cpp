#include "tables/exact_trig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "tables/big_unsigned.h"
#include "tables/exact_trig_constants.h"

namespace qvn {

namespace {

using trig::C1;
using trig::C2;
using trig::C3;
using trig::C4;
using trig::DD;
using trig::InverseFactorial;
using trig::TwoOverPi;

// --- Double-double arithmetic: hi + lo with |lo| <= ulp(hi) / 2. Built from
// error-free transformations, which hold in binary64 round-to-nearest
// arithmetic as long as nothing is contracted into fused multiply-adds (the
// build forbids it) and nothing overflows or underflows (nothing here comes
// near either).

DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD FastTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

DD Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

DD TwoProduct(double a, double b) {
  const double p = a * b;
  const DD x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DD Add(const DD& a, const DD& b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s = FastTwoSum(s.hi, s.lo + t.hi);
  return FastTwoSum(s.hi, s.lo + t.lo);
}

DD Multiply(const DD& a, const DD& b) {
  const DD p = TwoProduct(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD Negate(const DD& a) { return {-a.hi, -a.lo}; }

// Below TinyLimit, sin x rounds to x and cos x to 1: |sin x - x| < |x|^3 / 6
// and 1 - cos x < x^2 / 2 stay under a quarter of the gap next to x and 1.
constexpr double TinyLimit = 0x1p-27;
// Up to FastLimit the quotient k = round(x × 2 / pi) is below 2^8.
constexpr double FastLimit = 256.0;
// A reduced argument this small has lost too much to the reduction's error.
constexpr double ReducedFloor = 0x1p-70;
// The relative error of a double-double result, bounded from above: the
// reduction and the series each stay within about 2^-101, so 2^-95 leaves a
// margin of 2^5.
constexpr double ErrorBound = 0x1p-95;

struct Reduced {
  DD r;          // x - k × pi/2, |r| <= pi/4 and a little more
  int quadrant;  // k mod 4
};

std::optional<Reduced> Reduce(double x) {
  const double k = std::nearbyint(x * TwoOverPi);
  // x - k C1 and then - k C2 exactly, as sums of two doubles; the cancellation
  // between x and k × pi/2 happens here, so what follows adds terms far below
  // the result and loses nothing of it.
  const DD t1 = TwoSum(x, -(k * C1));
  const DD t2 = TwoSum(t1.hi, -(k * C2));
  DD r = Add(t2, {t1.lo, 0});
  r = Add(r, Negate(TwoProduct(k, C3)));
  r = Add(r, {-(k * C4), 0});
  if (std::fabs(r.hi) < ReducedFloor) return std::nullopt;
  const int quadrant = static_cast<int>(static_cast<int64_t>(k) & 3);
  return Reduced{r, quadrant};
}

// Taylor series in z = r^2 to the term of degree 29 (sine) and 28 (cosine),
// by Horner's rule. For |r| <= 0.8 the first term left out is below 2^-110
// of the result.
DD SineSeries(const DD& r) {
  const DD z = Multiply(r, r);
  DD p = InverseFactorial[29];
  for (int n = 13; n >= 0; --n) {
    const DD c = n % 2 ? Negate(InverseFactorial[2 * n + 1]) : InverseFactorial[2 * n + 1];
    p = Add(Multiply(p, z), c);
  }
  return Multiply(r, p);
}

DD CosineSeries(const DD& r) {
  const DD z = Multiply(r, r);
  DD p = InverseFactorial[28];
  for (int n = 13; n >= 0; --n) {
    const DD c = n % 2 ? Negate(InverseFactorial[2 * n]) : InverseFactorial[2 * n];
    p = Add(Multiply(p, z), c);
  }
  return p;
}

// y.hi when every value within the error bound of y rounds to it.
std::optional<double> RoundedWithin(const DD& y) {
  const double error = std::fabs(y.hi) * ErrorBound;
  const double inf = std::numeric_limits<double>::infinity();
  const double above = std::nextafter(y.hi, inf) - y.hi;
  const double below = y.hi - std::nextafter(y.hi, -inf);
  if (y.lo + error < above / 2 && y.lo - error > -below / 2) return y.hi;
  return std::nullopt;
}

// sin x (sine) or cos x from the double-double path, when it can decide.
std::optional<double> FastSinCos(double x, bool sine) {
  if (!(std::fabs(x) <= FastLimit)) return std::nullopt;
  const std::optional<Reduced> reduced = Reduce(x);
  if (!reduced) return std::nullopt;
  // sin x: sin r, cos r, -sin r, -cos r by quadrant; cos x: one quadrant on.
  const int q = (reduced->quadrant + (sine ? 0 : 1)) & 3;
  DD y = q % 2 ? CosineSeries(reduced->r) : SineSeries(reduced->r);
  if (q >= 2) y = Negate(y);
  return RoundedWithin(y);
}

// --- The accurate path: fixed point with w fraction bits on big integers.

// pi × 2^bits within 2 units: Machin's formula, pi = 16 atan(1/5) -
// 4 atan(1/239), with 32 guard bits against the truncation of every term.
BigUnsigned PiScaled(int64_t bits) {
  const int64_t b = bits + 32;
  const auto atanInverse = [b](uint32_t m) {
    BigUnsigned power = BigUnsigned(1) << b;
    power.DivideSmall(m);
    BigUnsigned plus, minus;
    for (uint32_t n = 0; !power.IsZero(); ++n) {
      BigUnsigned term = power;
      term.DivideSmall(2 * n + 1);
      if (n % 2) minus = minus + term;
      else plus = plus + term;
      power.DivideSmall(m * m);
    }
    return plus - minus;
  };
  BigUnsigned a = atanInverse(5), c = atanInverse(239);
  a.MultiplySmall(16);
  c.MultiplySmall(4);
  return (a - c) >> 32;
}

// pi/2 × 2^bits within 3 units. The first precision an argument of the
// engine's range needs is computed once and cut down from then on.
BigUnsigned HalfPiScaled(int64_t bits) {
  constexpr int64_t KeptBits = 400;
  static const BigUnsigned kept = PiScaled(KeptBits - 1);
  return bits <= KeptBits ? kept >> (KeptBits - bits) : PiScaled(bits - 1);
}

// The series of sin r (odd) or cos r for 0 <= r × 2^-w <= 0.8, every term
// truncated: each costs at most 3 units, and there are fewer than w / 3.
BigUnsigned Series(const BigUnsigned& r, int64_t w, bool odd) {
  const BigUnsigned z = (r * r) >> w;
  BigUnsigned term = odd ? r : BigUnsigned(1) << w;
  BigUnsigned plus = term, minus;
  for (uint32_t n = 1; !term.IsZero(); ++n) {
    term = (term * z) >> w;
    term.DivideSmall(odd ? (2 * n) * (2 * n + 1) : (2 * n - 1) * (2 * n));
    if (n % 2) minus = minus + term;
    else plus = plus + term;
  }
  return plus >= minus ? plus - minus : BigUnsigned();
}

// v × 2^-w to the nearest double, ties to even.
double RoundFixed(const BigUnsigned& v, int64_t w) {
  const int64_t length = v.BitLength();
  if (length <= 53) return std::ldexp(static_cast<double>(v.Low64()), static_cast<int>(-w));
  const int64_t drop = length - 53;
  uint64_t m = (v >> drop).Low64();
  if (v.Bit(drop - 1) && (v.AnyBitBelow(drop - 1) || (m & 1))) ++m;
  return std::ldexp(static_cast<double>(m), static_cast<int>(drop - w));
}

double AccurateSinCos(double x, bool sine) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < TinyLimit) return sine ? x : 1.0;
  int exponent;
  const double fraction = std::frexp(std::fabs(x), &exponent);
  const BigUnsigned mantissa(static_cast<uint64_t>(std::ldexp(fraction, 53)));
  const int64_t e = exponent - 53;  // |x| = mantissa × 2^e, e > -81
  // Doubling the precision until the error interval holds one double. A sine
  // or cosine of a nonzero double is never a midpoint between two doubles
  // (it is transcendental), and the hardest arguments known need some 130
  // bits: the cap is never met.
  constexpr int64_t MaxBits = int64_t{1} << 15;
  for (int64_t w = 256;; w *= 2) {
    // pi/2 with enough bits that k × its error stays below 2^-(w + 4).
    const int64_t wp = w + std::max<int64_t>(0, e + 53) + 8;
    const BigUnsigned halfPi = HalfPiScaled(wp);
    BigUnsigned k, rest;
    BigUnsigned::Divide(mantissa << (e + wp), halfPi, k, rest);
    int quadrant = static_cast<int>(k.Low64() & 3);
    bool rNegative = false;
    if ((rest << 1) > halfPi) {  // r = rest - pi/2, in the next quadrant
      rest = halfPi - rest;
      rNegative = true;
      quadrant = (quadrant + 1) & 3;
    }
    const BigUnsigned r = rest >> (wp - w);
    // As on the fast path: sin x is sin r, cos r, -sin r, -cos r by quadrant.
    const int q = (quadrant + (sine ? 0 : 1)) & 3;
    const bool useSine = q % 2 == 0;
    const BigUnsigned v = Series(r, w, useSine);
    const bool negative = ((q >= 2) != (useSine && rNegative)) != (sine && x < 0);
    const double nearest = RoundFixed(v, w);
    const BigUnsigned margin(static_cast<uint64_t>(4 * w));
    const bool decided =
        v > margin && RoundFixed(v - margin, w) == nearest && RoundFixed(v + margin, w) == nearest;
    if (decided || w >= MaxBits) return negative ? -nearest : nearest;
  }
}

}  // namespace

double ExactSin(double x) {
  if (std::fabs(x) < TinyLimit) return x;
  if (const std::optional<double> y = FastSinCos(x, true)) return *y;
  return AccurateSinCos(x, true);
}

double ExactCos(double x) {
  if (std::fabs(x) < TinyLimit) return 1.0;
  if (const std::optional<double> y = FastSinCos(x, false)) return *y;
  return AccurateSinCos(x, false);
}

double AccurateSin(double x) { return AccurateSinCos(x, true); }
double AccurateCos(double x) { return AccurateSinCos(x, false); }

}  // namespace qvn

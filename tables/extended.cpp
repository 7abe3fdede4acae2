#include "tables/extended.h"

#include "tables/big_unsigned.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace qvn {

namespace {

// Unsigned 128-bit arithmetic from two 64-bit halves, so that no compiler
// extension is needed.
struct U128 {
  uint64_t hi = 0, lo = 0;
};

bool IsZero(const U128& v) { return v.hi == 0 && v.lo == 0; }

int BitLength(const U128& v) {
  return v.hi ? 128 - std::countl_zero(v.hi) : 64 - std::countl_zero(v.lo);
}

U128 ShiftLeft(const U128& v, int n) {
  if (n == 0) return v;
  if (n >= 128) return {};
  if (n >= 64) return {v.lo << (n - 64), 0};
  return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

// Shifts right; `dropped` learns whether any one bit fell off.
U128 ShiftRight(const U128& v, int n, bool& dropped) {
  if (n == 0) return v;
  const U128 r = n >= 128 ? U128{}
                 : n >= 64 ? U128{0, v.hi >> (n - 64)}
                           : U128{v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
  const U128 back = ShiftLeft(r, n);
  dropped = dropped || back.hi != v.hi || back.lo != v.lo;
  return r;
}

U128 Add(const U128& a, const U128& b) {
  const uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

U128 Subtract(const U128& a, const U128& b) {  // a >= b
  return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

U128 Multiply(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// Rounds (value + a fraction of a unit when `sticky`) × 2^exponent to a
// 64-bit mantissa, to nearest with ties to even. Callers pass at least 65
// bits whenever `sticky` is set, so that the bits dropped decide the rounding.
Extended Round(bool negative, U128 value, bool sticky, int32_t exponent) {
  const int length = BitLength(value);
  if (length == 0) return {negative, 0, 0};
  if (length <= 64) {
    const int shift = 64 - length;
    return {negative, value.lo << shift, exponent - shift};
  }
  const int drop = length - 64;
  bool below = sticky;
  const bool half = (drop - 1 < 64 ? (value.lo >> (drop - 1)) : (value.hi >> (drop - 65))) & 1;
  U128 low = ShiftLeft(value, 128 - (drop - 1));  // the bits under the half bit
  below = below || !IsZero(low);
  bool ignored = false;
  uint64_t mantissa = ShiftRight(value, drop, ignored).lo;
  int32_t e = exponent + drop;
  if (half && (below || (mantissa & 1))) {
    if (++mantissa == 0) {
      mantissa = uint64_t{1} << 63;
      ++e;
    }
  }
  return {negative, mantissa, e};
}

bool IsZero(const Extended& a) { return a.Mantissa == 0; }

// |a| < |b| for nonzero normalized values.
bool MagnitudeBelow(const Extended& a, const Extended& b) {
  return a.Exponent != b.Exponent ? a.Exponent < b.Exponent : a.Mantissa < b.Mantissa;
}

}  // namespace

Extended ExtendedFromInteger(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Round(negative, {0, magnitude}, false, 0);
}

Extended ExtendedAdd(const Extended& a, const Extended& b) {
  if (IsZero(b)) return IsZero(a) ? Extended{a.Negative && b.Negative, 0, 0} : a;
  if (IsZero(a)) return b;
  const Extended& big = MagnitudeBelow(a, b) ? b : a;
  const Extended& small = MagnitudeBelow(a, b) ? a : b;
  // Both in units of an eighth of big's last bit: three guard bits, and
  // beyond them whether anything of small fell off.
  const int64_t d = int64_t{big.Exponent} - small.Exponent;
  const U128 x = ShiftLeft({0, big.Mantissa}, 3);
  bool sticky = false;
  const U128 y = d <= 3 ? ShiftLeft({0, small.Mantissa}, static_cast<int>(3 - d))
                        : ShiftRight({0, small.Mantissa}, static_cast<int>(std::min<int64_t>(d - 3, 128)), sticky);
  const int32_t exponent = big.Exponent - 3;
  if (big.Negative == small.Negative) return Round(big.Negative, Add(x, y), sticky, exponent);
  // The part of small that fell off makes the difference smaller: one unit
  // less, plus a fraction of a unit.
  U128 diff = Subtract(x, y);
  if (sticky) diff = Subtract(diff, {0, 1});
  if (IsZero(diff) && !sticky) return {false, 0, 0};  // exact cancellation gives +0
  return Round(big.Negative, diff, sticky, exponent);
}

Extended ExtendedSubtract(const Extended& a, const Extended& b) {
  Extended negated = b;
  negated.Negative = !b.Negative;
  return ExtendedAdd(a, negated);
}

Extended ExtendedMultiply(const Extended& a, const Extended& b) {
  const bool negative = a.Negative != b.Negative;
  if (IsZero(a) || IsZero(b)) return {negative, 0, 0};
  return Round(negative, Multiply(a.Mantissa, b.Mantissa), false, a.Exponent + b.Exponent);
}

Extended ExtendedDivide(const Extended& a, const Extended& b) {
  if (IsZero(b)) throw std::domain_error("extended division by zero");
  const bool negative = a.Negative != b.Negative;
  if (IsZero(a)) return {negative, 0, 0};
  // 67 quotient bits of a.Mantissa / b.Mantissa (a ratio in (1/2, 2)), one
  // at a time, and whether a remainder is left.
  uint64_t rest = a.Mantissa;
  U128 q{0, 0};
  for (int i = 0; i < 67; ++i) {
    bool bit;
    if (i == 0) {
      bit = rest >= b.Mantissa;
    } else {
      const bool carry = rest >> 63;
      rest <<= 1;
      bit = carry || rest >= b.Mantissa;
    }
    if (bit) rest -= b.Mantissa;
    q = Add(ShiftLeft(q, 1), {0, bit ? 1u : 0u});
  }
  return Round(negative, q, rest != 0, a.Exponent - b.Exponent - 66);
}

Extended ExtendedRatio(int64_t numerator, int64_t denominator) {
  return ExtendedDivide(ExtendedFromInteger(numerator), ExtendedFromInteger(denominator));
}

double ExtendedToDouble(const Extended& a) {
  if (IsZero(a)) return a.Negative ? -0.0 : 0.0;
  uint64_t m = a.Mantissa >> 11;
  const uint64_t rest = a.Mantissa & 0x7FF;
  if (rest > 0x400 || (rest == 0x400 && (m & 1))) ++m;  // m may reach 2^53, still exact
  const double magnitude = std::ldexp(static_cast<double>(m), a.Exponent + 11);
  return a.Negative ? -magnitude : magnitude;
}

std::string ExtendedFixed(const Extended& a, int decimals) {
  if (decimals < 0 || decimals > 18) throw std::invalid_argument("decimals outside 0..18");
  // mantissa × 10^decimals × 2^exponent, rounded half to even to an integer.
  BigUnsigned v(a.Mantissa);
  for (int i = 0; i < decimals; ++i) v.MultiplySmall(10);
  if (a.Exponent >= 0) {
    v = v << a.Exponent;
  } else {
    const int64_t drop = -int64_t{a.Exponent};
    const bool half = v.Bit(drop - 1);
    const bool below = v.AnyBitBelow(drop - 1);
    v = v >> drop;
    if (half && (below || v.Bit(0))) v = v + BigUnsigned(1);
  }
  std::string digits;
  while (!v.IsZero()) digits += static_cast<char>('0' + v.DivideSmall(10));
  digits.resize(std::max<size_t>(digits.size(), static_cast<size_t>(decimals) + 1), '0');
  std::reverse(digits.begin(), digits.end());
  const size_t point = digits.size() - static_cast<size_t>(decimals);
  std::string text = a.Negative ? "-" : "";
  text.append(digits, 0, point);
  if (decimals > 0) text.append(".").append(digits, point, std::string::npos);
  return text;
}

}  // namespace qvn

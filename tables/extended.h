// The 80-bit extended real format of the x87 coprocessor, emulated with
// integers, so that arithmetic the program defines in that format gives the
// same bits on every machine, whatever its `long double` is.
//
// A value is ±Mantissa × 2^Exponent with a 64-bit mantissa whose top bit is
// set (zero: mantissa 0). Every operation rounds its exact result to 64 bits,
// to nearest with ties to even, as the coprocessor does at full precision.
// The exponent is not bounded: the engine's values stay far inside the
// hardware's range, so overflow and subnormals never arise.
#pragma once

#include <cstdint>
#include <string>

namespace qvn {

struct Extended {
  bool Negative = false;
  uint64_t Mantissa = 0;
  int32_t Exponent = 0;
  bool operator==(const Extended&) const = default;
};

Extended ExtendedFromInteger(int64_t value);  // exact
Extended ExtendedAdd(const Extended& a, const Extended& b);
Extended ExtendedSubtract(const Extended& a, const Extended& b);
Extended ExtendedMultiply(const Extended& a, const Extended& b);
// Throws std::domain_error when b is zero.
Extended ExtendedDivide(const Extended& a, const Extended& b);
// The nearest extended value to the decimal numerator / denominator, as a
// compiler reads a decimal literal (18.2 is 182 / 10).
Extended ExtendedRatio(int64_t numerator, int64_t denominator);

// The nearest double, ties to even.
double ExtendedToDouble(const Extended& a);

// Fixed-point text with `decimals` digits after the point (0..18), as the C
// library's "%.*Lf" writes it: the exact binary value rounded half to even,
// no exponent, a minus sign on every negative value, negative zero included.
std::string ExtendedFixed(const Extended& a, int decimals);

}  // namespace qvn

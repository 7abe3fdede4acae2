#pragma once

#include <cmath>
#include <cstdint>

namespace qvn {

// The largest r with r * r <= n, by the digit-by-digit method in 16 fixed steps.
uint16_t IntSqrt(uint32_t n);

// The same root from the hardware's square root, for the view cast's two a
// column. Truncation gives exactly IntSqrt: the correctly rounded root of a
// 32-bit number is exact at squares and elsewhere stays more than 1 / 131072
// below the next integer, far more than its rounding error. Both never
// decrease, so agreeing at every square and the number below it, as a test
// checks, is agreeing everywhere.
// The root is below 65536, so it converts through a signed 32-bit integer:
// wasm has no unsigned conversion of its own to build on, and the JavaScript
// engines make a long one of it.
inline uint16_t IntSqrtFast(uint32_t n) {
  return static_cast<uint16_t>(static_cast<int32_t>(std::sqrt(static_cast<double>(n))));
}

}  // namespace qvn

// Rounding of the tracers' crossings: to the nearest integer, halves to the
// even one, without a library call on the hot path.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/sse2.h"

namespace qvn {

// In the width of the machine's addresses (64 bits on x86-64, 32 on wasm), as
// the walks use it for indices: no widening or narrowing on the way. |v|
// stays far below 2^31 for every crossing the tracers form. The conversion
// instruction rounds under the current rounding mode, as std::nearbyint does;
// the program never leaves round-to-nearest-even, and a test checks that it
// is the mode in force.
inline ptrdiff_t RoundHalfEven(double v) {
#if QVN_SSE2 && (defined(__x86_64__) || defined(_M_X64))
  return _mm_cvtsd_si64(_mm_set_sd(v));
#elif QVN_SSE2
  return _mm_cvtsd_si32(_mm_set_sd(v));
#elif defined(__wasm__)
  // v + 1.5 * 2^52 lies where the doubles are the whole numbers: the addition
  // rounds v to one, halves to even, as rint does, and the low 32 bits of
  // the sum's pattern are that number (1.5 * 2^52 has none). One addition,
  // where wasm would otherwise round and then convert.
  const double shifted = v + 6755399441055744.0;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
#else
  // rint sets no errno, so compilers turn it into the target's instruction
  // (frintx on aarch64).
  return static_cast<ptrdiff_t>(std::rint(v));
#endif
}

}  // namespace qvn

// Rounding of the tracers' crossings: to the nearest integer, halves to the
// even one, without a library call on the hot path.
#pragma once

#include <cmath>
#include <cstdint>

// Only on x86 itself: a compiler that maps the intrinsics onto another
// machine (wasm) takes the portable path.
#if ((defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))) || defined(_M_X64)) && \
    !defined(QVN_PORTABLE)
#define QVN_ROUND_SSE2 1
#include <emmintrin.h>
#else
#define QVN_ROUND_SSE2 0
#endif

namespace qvn {

// The conversion instruction rounds under the current rounding mode, as
// std::nearbyint does; the program never leaves round-to-nearest-even, and a
// test checks that it is the mode in force. |v| stays far below 2^31 for
// every crossing the tracers form.
inline int64_t RoundHalfEven(double v) {
#if QVN_ROUND_SSE2 && (defined(__x86_64__) || defined(_M_X64))
  return _mm_cvtsd_si64(_mm_set_sd(v));
#elif QVN_ROUND_SSE2
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  // rint sets no errno, so compilers turn it into the target's instruction
  // (frintx on aarch64, f64.nearest on wasm).
  return static_cast<int64_t>(std::rint(v));
#endif
}

}  // namespace qvn

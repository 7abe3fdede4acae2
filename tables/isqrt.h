#pragma once

#include <cstdint>

namespace qvn {

// The largest r with r * r <= n, by the digit-by-digit method in 16 fixed steps.
uint16_t IntSqrt(uint32_t n);

}  // namespace qvn

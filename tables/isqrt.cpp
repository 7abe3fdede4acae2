/*
 * Takes the integer square root of a 32-bit number in sixteen fixed steps, each settling one
 * binary digit while root, remainder and trial bit pass by reference from step to step.
 */
#include "tables/isqrt.h"

namespace qvn {

namespace {

// One binary digit of the root; no step can overflow 32 bits.
inline void RootStep(uint32_t& root, uint32_t& rem, uint32_t& bit) {
  uint32_t t = root + bit;
  root >>= 1;
  if (t <= rem) {
    rem -= t;
    root |= bit;
  }
  bit >>= 2;
}

}  // namespace

uint16_t IntSqrt(uint32_t n) {
  uint32_t root = 0;
  uint32_t rem = n;
  // For n = 10, only the trials 4 and 5 fit, leaving root 3.
  uint32_t bit = 0x40000000u;
  RootStep(root, rem, bit); RootStep(root, rem, bit); RootStep(root, rem, bit);
  RootStep(root, rem, bit); RootStep(root, rem, bit); RootStep(root, rem, bit);
  RootStep(root, rem, bit); RootStep(root, rem, bit); RootStep(root, rem, bit);
  RootStep(root, rem, bit); RootStep(root, rem, bit); RootStep(root, rem, bit);
  RootStep(root, rem, bit); RootStep(root, rem, bit); RootStep(root, rem, bit);
  RootStep(root, rem, bit);
  return static_cast<uint16_t>(root);
}

}  // namespace qvn

// Unsigned integers of any size, for the few places where a result must be
// computed exactly before it is rounded once: decimal text of extended reals,
// and the accurate path of the sine and cosine. Plain schoolbook arithmetic on
// 32-bit limbs; the operands have at most a few thousand bits.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

namespace qvn {

class BigUnsigned {
 public:
  BigUnsigned() = default;
  explicit BigUnsigned(uint64_t value);

  bool IsZero() const { return limbs_.empty(); }
  int64_t BitLength() const;
  bool Bit(int64_t n) const;
  bool AnyBitBelow(int64_t n) const;  // any of bits 0 .. n - 1
  uint64_t Low64() const;

  BigUnsigned operator<<(int64_t n) const;
  BigUnsigned operator>>(int64_t n) const;  // the bits below fall off
  friend BigUnsigned operator+(const BigUnsigned& a, const BigUnsigned& b);
  friend BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b);  // needs a >= b
  friend BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b);
  friend std::strong_ordering operator<=>(const BigUnsigned& a, const BigUnsigned& b);
  friend bool operator==(const BigUnsigned& a, const BigUnsigned& b) = default;

  void MultiplySmall(uint32_t factor);
  uint32_t DivideSmall(uint32_t divisor);  // in place; returns the remainder
  // Quotient and remainder; the divisor must not be zero.
  static void Divide(const BigUnsigned& a, const BigUnsigned& b, BigUnsigned& quotient,
                     BigUnsigned& remainder);

 private:
  void Trim();
  std::vector<uint32_t> limbs_;  // least significant first, no zero limb on top
};

}  // namespace qvn

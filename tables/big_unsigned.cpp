/*
 * Arithmetic on vectors of 32-bit limbs, with 64-bit intermediates carrying from one limb to the
 * next. Every result leaves without zero limbs on top, and zero is the empty vector; the
 * comparisons, IsZero and BitLength depend on that. Divide is built on the shift, comparison,
 * subtraction and addition here, while DivideSmall works limb by limb in place.
 */
#include "tables/big_unsigned.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace qvn {

BigUnsigned::BigUnsigned(uint64_t value) {
  // The upper half may be zero: 5 becomes {5, 0} and is trimmed to {5}, and 0 is trimmed to no
  // limbs.
  limbs_ = {static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
  Trim();
}

void BigUnsigned::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

int64_t BigUnsigned::BitLength() const {
  if (limbs_.empty()) return 0;
  // For 2^32 the limbs are {0, 1}: 2 * 32 - 31 = 33 bits.
  return static_cast<int64_t>(limbs_.size()) * 32 - std::countl_zero(limbs_.back());
}

bool BigUnsigned::Bit(int64_t n) const {
  if (n < 0) return false;
  const size_t limb = static_cast<size_t>(n / 32);
  return limb < limbs_.size() && ((limbs_[limb] >> (n % 32)) & 1);
}

bool BigUnsigned::AnyBitBelow(int64_t n) const {
  for (size_t limb = 0; limb < limbs_.size() && static_cast<int64_t>(limb) * 32 < n; ++limb) {
    const int64_t bits = n - static_cast<int64_t>(limb) * 32;
    // Shifting a 32-bit value by 32 is undefined, so a whole limb gets its own case. For n = 35
    // limb 0 is tested whole and limb 1 with mask 7.
    const uint32_t mask = bits >= 32 ? ~0u : (1u << bits) - 1;
    if (limbs_[limb] & mask) return true;
  }
  return false;
}

uint64_t BigUnsigned::Low64() const {
  const uint64_t lo = limbs_.empty() ? 0 : limbs_[0];
  const uint64_t hi = limbs_.size() < 2 ? 0 : limbs_[1];
  return lo | (hi << 32);
}

BigUnsigned BigUnsigned::operator<<(int64_t n) const {
  if (n < 0) return *this >> -n;
  if (limbs_.empty()) return {};
  BigUnsigned r;
  r.limbs_.assign(static_cast<size_t>(n / 32), 0);
  const int bits = static_cast<int>(n % 32);
  uint32_t carry = 0;
  for (uint32_t limb : limbs_) {
    // When n is a multiple of 32 the limbs move unchanged; without that case the carry would need
    // a shift by 32.
    r.limbs_.push_back(bits ? (limb << bits) | carry : limb);
    carry = bits ? limb >> (32 - bits) : 0;
  }
  r.limbs_.push_back(carry);
  r.Trim();
  return r;
}

BigUnsigned BigUnsigned::operator>>(int64_t n) const {
  if (n < 0) return *this << -n;
  const size_t skip = static_cast<size_t>(n / 32);
  const int bits = static_cast<int>(n % 32);
  BigUnsigned r;
  // Shifting out every limb skips the loop and leaves zero.
  for (size_t i = skip; i < limbs_.size(); ++i) {
    const uint32_t next = i + 1 < limbs_.size() ? limbs_[i + 1] : 0;
    r.limbs_.push_back(bits ? (limbs_[i] >> bits) | (next << (32 - bits)) : limbs_[i]);
  }
  r.Trim();
  return r;
}

BigUnsigned operator+(const BigUnsigned& a, const BigUnsigned& b) {
  const std::vector<uint32_t>& x = a.limbs_.size() >= b.limbs_.size() ? a.limbs_ : b.limbs_;
  const std::vector<uint32_t>& y = a.limbs_.size() >= b.limbs_.size() ? b.limbs_ : a.limbs_;
  BigUnsigned r;
  uint64_t carry = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const uint64_t s = uint64_t{x[i]} + (i < y.size() ? y[i] : 0) + carry;
    r.limbs_.push_back(static_cast<uint32_t>(s));
    carry = s >> 32;
  }
  // No Trim is needed: the top limb can only wrap to zero by producing a carry, which then becomes
  // the new top.
  if (carry) r.limbs_.push_back(static_cast<uint32_t>(carry));
  return r;
}

BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b) {
  if (a < b) throw std::logic_error("BigUnsigned subtraction below zero");
  BigUnsigned r;
  int64_t borrow = 0;
  for (size_t i = 0; i < a.limbs_.size(); ++i) {
    // A negative digit borrows 2^32 from the next limb: 0 - 1 gives 0xFFFFFFFF and a borrow of 1.
    int64_t d = int64_t{a.limbs_[i]} - (i < b.limbs_.size() ? b.limbs_[i] : 0) - borrow;
    borrow = d < 0;
    if (d < 0) d += int64_t{1} << 32;
    r.limbs_.push_back(static_cast<uint32_t>(d));
  }
  r.Trim();
  return r;
}

BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b) {
  if (a.IsZero() || b.IsZero()) return {};
  BigUnsigned r;
  r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
  for (size_t i = 0; i < a.limbs_.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.limbs_.size(); ++j) {
      // This cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
      const uint64_t t = uint64_t{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
      r.limbs_[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    // Earlier rows have not reached this limb, so the carry is stored, not added.
    r.limbs_[i + b.limbs_.size()] = static_cast<uint32_t>(carry);
  }
  r.Trim();
  return r;
}

std::strong_ordering operator<=>(const BigUnsigned& a, const BigUnsigned& b) {
  // Without zero limbs on top, more limbs means a larger number.
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
  for (size_t i = a.limbs_.size(); i-- > 0;)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
  return std::strong_ordering::equal;
}

void BigUnsigned::MultiplySmall(uint32_t factor) {
  uint64_t carry = 0;
  for (uint32_t& limb : limbs_) {
    const uint64_t p = uint64_t{limb} * factor + carry;
    limb = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
  if (carry) limbs_.push_back(static_cast<uint32_t>(carry));
  // Only a factor of 0 leaves zero limbs here.
  Trim();
}

uint32_t BigUnsigned::DivideSmall(uint32_t divisor) {
  if (divisor == 0) throw std::domain_error("BigUnsigned division by zero");
  uint64_t rest = 0;
  for (size_t i = limbs_.size(); i-- > 0;) {
    // The rest is below the divisor, so the quotient digit fits in 32 bits.
    const uint64_t cur = (rest << 32) | limbs_[i];
    limbs_[i] = static_cast<uint32_t>(cur / divisor);
    rest = cur % divisor;
  }
  Trim();
  return static_cast<uint32_t>(rest);
}

void BigUnsigned::Divide(const BigUnsigned& a, const BigUnsigned& b, BigUnsigned& quotient,
                         BigUnsigned& remainder) {
  if (b.IsZero()) throw std::domain_error("BigUnsigned division by zero");
  // The outputs are written while a and b are still needed, so they must be separate objects from
  // both.
  quotient = {};
  remainder = a;
  // One quotient bit per step, from the highest that can be set.
  for (int64_t shift = a.BitLength() - b.BitLength(); shift >= 0; --shift) {
    // 13 / 3 starts at shift 4 - 2 = 2: 12 fits, leaving 1 and setting quotient bit 2; 6 and 3 do
    // not fit, so the result is 4 rest 1. If a has fewer bits than b, no step runs and the
    // remainder is a.
    const BigUnsigned part = b << shift;
    if (remainder >= part) {
      remainder = remainder - part;
      quotient = quotient + (BigUnsigned(1) << shift);
    }
  }
}

}  // namespace qvn

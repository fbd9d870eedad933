#pragma once
// Exact sums of 32 x 32-bit products in 128 bits, without a 128-bit type
// (32-bit targets have none): the reference for the 64-bit accumulators.

#include <cstdint>

namespace fixed_gl_test {

struct ExactSum {
  int64_t high = 0;  // the sum is high * 2^64 + low
  uint64_t low = 0;

  void Add(int32_t a, int32_t b) {
    const int64_t product = int64_t{a} * b;
    const uint64_t before = low;
    low += static_cast<uint64_t>(product);
    high += (low < before ? 1 : 0) + (product < 0 ? -1 : 0);
  }
  bool FitsInt64() const { return high == (static_cast<int64_t>(low) < 0 ? -1 : 0); }
  // The sum shifted right arithmetically by 16, its low 32 bits.
  int32_t Shifted16() const {
    const uint64_t shifted = (low >> 16) | (static_cast<uint64_t>(high) << 48);
    return static_cast<int32_t>(static_cast<uint32_t>(shifted));
  }
};

}  // namespace fixed_gl_test

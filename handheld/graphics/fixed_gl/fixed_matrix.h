#pragma once
// The front end's matrix: 16.16 numbers in row-major order, applied to
// column vectors (clip = M * (x, y, z, 1)), so m[3], m[7] and m[11] hold the
// translation.

#include <cstdint>

namespace swr {

inline constexpr int32_t kFixedOne = 0x10000;

struct FixedMatrix {
  int32_t m[16];

  constexpr int32_t& At(int row, int column) { return m[4 * row + column]; }
  constexpr int32_t At(int row, int column) const { return m[4 * row + column]; }
  bool operator==(const FixedMatrix&) const = default;
};

constexpr FixedMatrix IdentityMatrix() {
  return {{kFixedOne, 0, 0, 0, 0, kFixedOne, 0, 0, 0, 0, kFixedOne, 0, 0, 0, 0, kFixedOne}};
}

// (a0 b0 + a1 b1 + a2 b2 + a3 b3) >> 16, the low 32 bits: each product is
// exact, the four are summed in one 64-bit accumulator that wraps (near
// 2^62 each, four of them can pass 2^63) and shifted once.
constexpr int32_t FixedDot4(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2,
                            int32_t a3, int32_t b3) {
  const uint64_t sum =
      static_cast<uint64_t>(int64_t{a0} * b0) + static_cast<uint64_t>(int64_t{a1} * b1) +
      static_cast<uint64_t>(int64_t{a2} * b2) + static_cast<uint64_t>(int64_t{a3} * b3);
  return static_cast<int32_t>(static_cast<int64_t>(sum) >> 16);
}

// a * b: the matrix that applies b first, then a. Either may be the
// destination of the caller's assignment.
FixedMatrix MultiplyMatrices(const FixedMatrix& a, const FixedMatrix& b);

}  // namespace swr

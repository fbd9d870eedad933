#pragma once
// Integer arithmetic as the rasterizer defines it: 32-bit sums and products
// wrap, 16.16 products are exact 64-bit products shifted arithmetically.
// Signed overflow is undefined in C++, so every wrap goes through uint32_t.

#include <cstdint>

namespace swr {

constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

constexpr int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// The exact product of two 32-bit values shifted right arithmetically, cut
// to its low 32 bits.
constexpr int32_t MulShift(int32_t a, int32_t b, int shift) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> shift);
}

// A 64-bit product that wraps, shifted right arithmetically, low 32 bits.
constexpr int32_t WrapMulShift64(int64_t a, int64_t b, int shift) {
  const auto product = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
  return static_cast<int32_t>(product >> shift);
}

}  // namespace swr

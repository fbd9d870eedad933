#pragma once
// How BASIC numbers (doubles) become the integers and flags the engine uses.

#include <cstdint>
#include <limits>

// Truncation toward zero; NaN and values outside the signed 32-bit range
// become -2147483648, as the engine's number conversion always did.
constexpr int32_t ToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Truncation toward zero, values beyond the signed 32-bit range held at its
// ends and NaN as 0: for the handheld's conversions, which saturate.
constexpr int32_t SaturateToInt32(double value) {
  if (!(value == value)) return 0;
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// A colour argument: truncated toward zero to a 64-bit integer, whose low
// 32 bits are the colour 0x00BBGGRR. NaN and values outside the 64-bit range
// give 0, the low half of the conversion's out-of-range result.
constexpr int32_t ToColor(double value) {
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

// A coordinate, size or angle as a float: what the FPU's rounding gives,
// finite values beyond the float range becoming infinities, without the
// undefined cast.
constexpr float ToFloat(double value) {
  // Halfway between the largest float and 2^128: from here on up, rounding
  // to nearest goes to infinity.
  constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
  if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
  if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// A flag is any non-zero value; NaN counts as set.
constexpr bool ToFlag(double value) { return value != 0.0; }

constexpr double FromFlag(bool flag) { return flag ? 1.0 : 0.0; }

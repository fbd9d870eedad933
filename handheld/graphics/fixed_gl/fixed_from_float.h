#pragma once
// The one way a float becomes a 16.16 number in the front end. Include it
// only from the entry points that take floats: the rest of the front end is
// built without floating point.

#include <cstdint>

namespace swr {

// (f * 65536) in single precision truncated toward zero, so 0.1 gives 6553;
// NaN gives 0 and values at or beyond +-32768 saturate to the ends of the
// 32-bit range instead of an undefined conversion.
constexpr int32_t FixedFromFloat(float f) {
  if (f != f) return 0;
  if (f >= 32768.0f) return INT32_MAX;
  if (f <= -32768.0f) return INT32_MIN;
  return static_cast<int32_t>(f * 65536.0f);
}

}  // namespace swr

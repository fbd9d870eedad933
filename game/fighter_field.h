#pragma once
// The field the fighters walk in: frame positions 0..272 across and
// 0..192 down, so that a 48 x 48 frame stays on the 320 x 240 screen.

inline constexpr double kFieldRight = 272;
inline constexpr double kFieldBottom = 192;

// value raised to low when below it, then lowered to high when above it.
inline double KeepWithin(double value, double low, double high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

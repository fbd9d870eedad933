#pragma once
// What the joystick commands and the idle wait read from a sample, the same
// on both programs whatever device filled it.

#include <cstdint>

#include "desktop/joystick_state.h"

inline constexpr uint32_t kHatUp = 0;
inline constexpr uint32_t kHatRight = 9000;
inline constexpr uint32_t kHatDown = 18000;
inline constexpr uint32_t kHatLeft = 27000;
// READJOYSTATE divides the axes by this, not by the axis range.
inline constexpr int32_t kReadJoyStateScale = 30000;

// An axis as -1 to 1.
inline double JoystickAxis(int32_t value) {
  const double a = value / 32767.0;
  return a < -1.0 ? -1.0 : (a > 1.0 ? 1.0 : a);
}

inline double JoystickHatX(const JoystickState& state) {
  const uint32_t hat = state.rgdwPOV[0];
  return hat == kHatRight ? 1.0 : (hat == kHatLeft ? -1.0 : 0.0);
}

inline double JoystickHatY(const JoystickState& state) {
  const uint32_t hat = state.rgdwPOV[0];
  return hat == kHatUp ? -1.0 : (hat == kHatDown ? 1.0 : 0.0);
}

// Whether k names a button; tested before truncation (and before the device
// is read), so -0.5 and NaN name none.
inline bool IsJoystickButton(double k) { return k >= 0.0 && k < 32.0; }

inline void ReadJoyState(const JoystickState& state, double* x, double* y, double* button1, double* button2) {
  *x = state.lX / kReadJoyStateScale;
  *y = state.lY / kReadJoyStateScale;
  *button1 = state.rgbButtons[0];
  *button2 = state.rgbButtons[1];
}

// True when the idle wait counts the sample as input: a button held, an axis
// of the first three past a tenth, or the hat pushed one of four ways.
inline bool JoystickSampleActive(const JoystickState& state) {
  for (uint8_t button : state.rgbButtons) {
    if (button != 0) return true;
  }
  for (int32_t axis : {state.lX, state.lY, state.lZ}) {
    const double a = JoystickAxis(axis);
    if (a > 0.1 || a < -0.1) return true;
  }
  const uint32_t hat = state.rgdwPOV[0];
  return hat == kHatUp || hat == kHatRight || hat == kHatDown || hat == kHatLeft;
}

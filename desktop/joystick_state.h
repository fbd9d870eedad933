#pragma once
// JoystickState: one sample of a joystick in the classic 80-byte layout the
// engine and the game read on every build.

#include <cstdint>

struct JoystickState {
  int32_t lX, lY, lZ, lRx, lRy, lRz;  // axes in -32768..32768
  int32_t rglSlider[2];
  // Hats in hundredths of a degree clockwise from up (0 up, 9000 right,
  // 18000 down, 27000 left); a centred hat is kHatCentred.
  uint32_t rgdwPOV[4];
  uint8_t rgbButtons[32];  // kButtonPressed while held
};
static_assert(sizeof(JoystickState) == 80);

inline constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
inline constexpr uint8_t kButtonPressed = 0x80;
inline constexpr int32_t kAxisMin = -32768;
inline constexpr int32_t kAxisMax = 32768;

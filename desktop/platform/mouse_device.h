#pragma once
// MouseDevice: the mouse read as a device: movement since the last read,
// the wheel and the buttons. At cooperative level 5 (exclusive, foreground)
// the program has the mouse to itself and the pointer is captured; at level
// 6 (shared, foreground) the pointer moves freely over the desktop.

#include <cstdint>

class PlatformWindow;

// The pointer's buttons as bits.
inline constexpr uint32_t kPointerLeft = 1;
inline constexpr uint32_t kPointerRight = 2;
inline constexpr uint32_t kPointerMiddle = 4;
inline constexpr uint32_t kPointerButtons = kPointerLeft | kPointerRight | kPointerMiddle;

inline constexpr int32_t kMouseExclusive = 5;
inline constexpr int32_t kMouseShared = 6;

// One read of the device.
struct MouseDeviceState {
  int32_t dx = 0;     // movement since the last read, in pixels
  int32_t dy = 0;
  int32_t wheel = 0;  // wheel steps since the last read, positive away from the user
  uint8_t buttons[4] = {};  // non-zero while held: left, right, middle, fourth
};

class MouseDevice {
 public:
  virtual ~MouseDevice() = default;

  // Takes effect at the next Acquire; false when the level cannot be had.
  virtual bool SetCooperativeLevel(PlatformWindow* window, int32_t level) = 0;
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  // False when the device is not acquired (or was lost); nothing is read.
  virtual bool GetState(MouseDeviceState* state) = 0;
};

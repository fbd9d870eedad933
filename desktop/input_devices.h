#pragma once
// InputDevices: keyboard, mouse and joysticks. The keyboard is read from the
// platform's key state by engine scan code; every key query polls first.

#include <cstdint>

class DesktopPlatform;
class PlatformWindow;

struct MouseState {
  int16_t left, right, middle;  // held
  int16_t dx, dy;               // movement in the current frame
  int16_t wheel;                // -1, 0 or 1
};

// The classic joystick sample layout (80 bytes).
struct JoystickState {
  int32_t lX, lY, lZ, lRx, lRy, lRz;
  int32_t rglSlider[2];
  uint32_t rgdwPOV[4];  // hundredths of a degree from up; centred is none of 0/9000/18000/27000
  uint8_t rgbButtons[32];
};

class InputDevices {
 public:
  InputDevices() = default;
  ~InputDevices() { CloseInputDevices(); }
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // 1 when all went well.
  int32_t OpenInputDevices(PlatformWindow* window, DesktopPlatform* instance, bool exclusiveMouse);
  void CloseInputDevices();

  void PollKeyboard();
  // Bit 7 of the key state; callers poll first.
  bool KeyIsDown(int32_t scanCode) const;
  // The character a scan code types, 0 = none.
  static uint8_t ScanCodeToChar(int32_t scanCode);
  uint8_t ReadTypedChar();
  bool AnyCharTyped();

  // The system pointer over the window: the arrow, or none.
  void ShowSystemPointer(bool shown);

  bool ReadMouse(MouseState* state);
  bool AnyMouseButton();
  bool ReadJoystick(int32_t n, JoystickState* state);
  int32_t GetJoystickCount() const { return joystickCount; }

  int32_t mouseX = 100;
  int32_t mouseY = 100;
  DesktopPlatform* instance = nullptr;  // the platform the devices are read from
  DesktopPlatform* keyboard = nullptr;  // null: no keyboard to read
  void* mouse = nullptr;                // no mouse device: the pointer is read instead
  uint8_t keys[256] = {};
  PlatformWindow* window = nullptr;
  uint8_t pointerShown = 0;
  int32_t mouseCooperativeLevel = 0;
  int32_t joystickCount = 0;
  uint8_t mouseFresh = 1;
  int16_t lastDx = 0;
  int16_t lastDy = 0;
  int16_t lastWheel = 0;

 private:
  // The first key down that types a character, Shift applied to letters.
  uint8_t ScanTypedChar();
};

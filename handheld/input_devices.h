#pragma once
// InputDevices on the handheld: an eight-way stick and eleven buttons read
// as one 32-bit word from "/dev/GPIO", and on the F200 a touchscreen read
// from "/dev/touchscreen/wm97xx" with the calibration of "/etc/pointercal".
// The word becomes the pad sample (JoystickState), keyboard scan codes
// (GETKEYSTATE) and typed characters; the touchscreen becomes the mouse
// sample. Input is read on demand, nothing runs in the background.

#include <array>
#include <cstdint>

#include "desktop/joystick_state.h"

class DesktopPlatform;
class PlatformWindow;

struct MouseState {
  int16_t left, right, middle;  // left: 1 while a touch is accepted
  int16_t dx, dy;               // pixels moved since the last accepted touch
  int16_t wheel;
};

// Button word bits: 0 to 7 the stick's directions, clockwise from up.
inline constexpr uint32_t kStickUp = 1u << 0;
inline constexpr uint32_t kStickUpLeft = 1u << 1;
inline constexpr uint32_t kStickLeft = 1u << 2;
inline constexpr uint32_t kStickDownLeft = 1u << 3;
inline constexpr uint32_t kStickDown = 1u << 4;
inline constexpr uint32_t kStickDownRight = 1u << 5;
inline constexpr uint32_t kStickRight = 1u << 6;
inline constexpr uint32_t kStickUpRight = 1u << 7;
inline constexpr int32_t kPadButtonCount = 11;
// The word bit of each pad button 0 to 10.
inline constexpr uint32_t kPadButtonBit[kPadButtonCount] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};
// The word's mask of pad button 0 to 10.
constexpr uint32_t PadButtonMask(int32_t button) { return 1u << kPadButtonBit[button]; }

// The touchscreen's calibration: x' = (a0 x + a2) >> 16, y' = (a4 y + a5) >> 16.
inline constexpr int32_t kCalibrationCount = 7;
using TouchCalibration = std::array<int32_t, kCalibrationCount>;
inline constexpr TouchCalibration kDefaultCalibration = {6203, 0, -1501397, 0, -4200, 16132680, 65536};
inline constexpr uint32_t kTouchReadIntervalMs = 32;

class InputDevices {
 public:
  InputDevices() = default;
  ~InputDevices() { CloseInputDevices(); }
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Opens both devices and reads the calibration; the arguments are the
  // desktop's and are not used here. Missing devices are reported on
  // standard output and read as no input.
  void OpenInputDevices(PlatformWindow* window, DesktopPlatform* instance, bool capture);
  void CloseInputDevices();

  // buttonWord := the device's word; 0, after "GPIO READ ERROR", when the
  // read does not give all four bytes.
  void PollKeyboard();
  // The pad sample of buttonWord as last read (the device is not read): x
  // and y -1..1, rx and rz from buttons 9/10 and 8/7, buttons 0 to 10 as 0
  // or 1; every other field reads as no input. The pad number is not used.
  bool ReadJoystick(JoystickState* sample, int32_t pad);
  int32_t GetJoystickCount() const { return joystickCount; }
  // "GP2X" for pad 0, else "".
  const char* GetJoystickName(int32_t n) const;
  void PlayForceFeedback() {}

  // Whether scan code (0..255) reads as held in buttonWord as last read.
  bool KeyIsDown(int32_t scanCode) const;
  static uint8_t ScanCodeToChar(int32_t code);
  // The first character of a held button, once per press; 0 otherwise.
  uint8_t ReadTypedChar();
  bool AnyCharTyped() { return ReadTypedChar() != 0; }

  // The touch as the mouse: 1, or 0 without a touchscreen or an event.
  bool ReadMouse(MouseState* sample);
  bool AnyMouseButton();
  // Keeps the pointer on a screen of width x height.
  void ClampMouseToScreen(int32_t width, int32_t height);

  int32_t pointerX = 100;
  int32_t pointerY = 100;
  uint32_t buttonWord = 0;
  int32_t gpioFile = -1;
  int32_t touchFile = -1;
  uint8_t pointerShown = 0;
  int32_t joystickCount = 0;
  uint8_t inputPolled = 1;
  int16_t lastTouchX = 0;
  int16_t lastTouchY = 0;
  int16_t lastTouchWheel = 0;

  TouchCalibration touchCalibration = kDefaultCalibration;
  MouseState lastTouchSample{};
  uint32_t nextTouchRead = 0;
  uint8_t lastTypedChar = 0;

 private:
  void ReadCalibration();
  // One touch event; false when the read gives no bytes.
  bool ReadTouchEvent(uint16_t* pressure, uint16_t* x, uint16_t* y);
  void AcceptTouch(int32_t x, int32_t y, MouseState* sample);
};

// The pad's x and y for a button word.
void StickDirection(uint32_t word, int32_t* x, int32_t* y);

#include "desktop/input_devices.h"

#include <cstring>

#include "desktop/platform/desktop_platform.h"
#include "desktop/scan_codes.h"

namespace {

// Shared by ReadTypedChar and AnyCharTyped for the whole run: a held key
// types its character once.
uint8_t lastTypedChar = 0;

// Characters of the main block, unshifted, by scan code 0..83.
constexpr char kMainBlock[] =
    "\0\0" "1234567890-=" "\b\t" "qwertyuiop[]" "\n\0" "asdfghjkl;'`" "\0\\" "zxcvbnm,./"
    "\0*\0 \0" "\0\0\0\0\0\0\0\0\0\0" "\0\0" "789-456+1230.";

}  // namespace

int32_t InputDevices::OpenInputDevices(PlatformWindow* w, DesktopPlatform* platform,
                                       bool exclusiveMouse) {
  window = w;
  instance = platform;
  uint8_t probe[256];
  keyboard = platform && platform->ReadKeyboard(probe) ? platform : nullptr;
  pointerShown = exclusiveMouse ? 0 : 1;
  mouseCooperativeLevel = exclusiveMouse ? 5 : 6;
  return 1;
}

void InputDevices::CloseInputDevices() {
  pointerShown = 1;
  keyboard = nullptr;
  mouse = nullptr;
}

void InputDevices::ShowSystemPointer(bool shown) {
  if (instance) instance->ShowPointer(shown);
}

void InputDevices::PollKeyboard() {
  if (keyboard) keyboard->ReadKeyboard(keys);
}

bool InputDevices::KeyIsDown(int32_t scanCode) const {
  if (!keyboard) return false;
  return (keys[scanCode & 0xFF] & kKeyHeld) != 0;
}

uint8_t InputDevices::ScanCodeToChar(int32_t scanCode) {
  if (scanCode == kScanBackspace) return 8;
  if (scanCode == kScanReturn || scanCode == kScanKeypadEnter) return 10;
  if (scanCode == 181) return '/';
  if (scanCode < 0 || scanCode >= static_cast<int32_t>(sizeof kMainBlock) - 1) return 0;
  const uint8_t c = static_cast<uint8_t>(kMainBlock[scanCode]);
  return (c == 8 || c == 10 || c >= 32) ? c : 0;
}

uint8_t InputDevices::ScanTypedChar() {
  PollKeyboard();
  uint8_t c = 0;
  for (int32_t k = 0; k < 255 && c == 0; ++k) {
    if (KeyIsDown(k)) c = ScanCodeToChar(k);
  }
  const bool shift = KeyIsDown(kScanLeftShift) || KeyIsDown(kScanRightShift);
  if (shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  return c;
}

uint8_t InputDevices::ReadTypedChar() {
  const uint8_t c = ScanTypedChar();
  if (c == lastTypedChar) return 0;
  lastTypedChar = c;
  return c;
}

bool InputDevices::AnyCharTyped() {
  const uint8_t c = ScanTypedChar();
  if (c == lastTypedChar) return false;
  lastTypedChar = c;
  return c != 0;
}

// Without a mouse device the kept position stands still and no button is
// held; the pointer path arrives with the mouse.
bool InputDevices::ReadMouse(MouseState* state) {
  std::memset(state, 0, sizeof *state);
  if (!mouseFresh) {
    state->dx = lastDx;
    state->dy = lastDy;
    state->wheel = lastWheel;
    return true;
  }
  mouseFresh = 0;
  lastDx = 0;
  lastDy = 0;
  lastWheel = 0;
  return true;
}

bool InputDevices::AnyMouseButton() {
  mouseFresh = 1;
  MouseState state;
  ReadMouse(&state);
  return state.left != 0 || state.right != 0 || state.middle != 0;
}

bool InputDevices::ReadJoystick(int32_t, JoystickState* state) {
  std::memset(state, 0, sizeof *state);
  return false;
}

// The input object: opening and closing its devices, the keyboard and typed
// characters.
#include "desktop/input_devices.h"

#include <cstring>

#include "core/runtime_error.h"
#include "desktop/fallback_virtual_keys.h"
#include "desktop/platform/desktop_platform.h"
#include "desktop/scan_codes.h"

namespace {

// Shared by ReadTypedChar and AnyCharTyped for the whole run: a held key
// types its character once.
uint8_t lastTypedChar = 0;

}  // namespace

int32_t InputDevices::OpenInputDevices(PlatformWindow* w, DesktopPlatform* platform,
                                       bool exclusiveMouse) {
  // instance is set before anything else, because CloseInputDevices does nothing while it is null.
  instance = platform;
  int32_t result = kInputOpened;
  directInput = platform && platform->InputLayerReady() ? platform : nullptr;
  if (!directInput) {
    AppendErrorLog("No DX_Input");
    result = kNoInputLayer;
  }
  window = w;
  // The kept position starts at the pointer's position in the window.
  if (platform) platform->GetPointerPosition(window, &mouseX, &mouseY);
  if (!directInput) {
    // There is no other joystick service to fall back on.
    joystickCount = 0;
    // This also sets keyboard to null, so keys are read by virtual key.
    BuildScanCodeTable(false);
    return result;
  }

  keyboard = directInput;
  // keyboard stays set even when this first read fails, so the scan code table built next is the
  // identity. A later mouse failure replaces this result.
  if (!keyboard->ReadKeyboard(keys)) {
    AppendErrorLog("No DX_KB");
    result = kKeyboardNotAcquired;
  }
  BuildScanCodeTable(keyboard != nullptr);

  pointerShown = 0;
  if (exclusiveMouse) {
    mouse = directInput->CreateMouseDevice();
    if (mouse) {
      mouseCooperativeLevel = kMouseExclusive;
      // An acquire failure is reported only when setting the cooperative level succeeded. If no
      // device could be made, the mouse is read as the pointer.
      if (mouse->SetCooperativeLevel(window, kMouseExclusive) && !mouse->Acquire()) {
        AppendErrorLog("No DX_Mouse");
        result = kMouseNotAcquired;
      }
    }
  } else {
    // No mouse device exists on this path, so the level call does nothing. The pointer is placed
    // at the kept position and shown as the arrow.
    SetMouseLevel(kMouseShared);
    PutPointerAtMouse();
    SetPointerShape(true);
    pointerShown = 1;
  }
  EnumerateJoysticks();
  return result;
}

void InputDevices::CloseInputDevices() {
  // A second call, or the destructor after closing, finds instance null and returns.
  if (!instance) return;
  SetMouseLevel(kMouseShared);
  if (pointerShown == 0) PutPointerAtMouse();
  SetPointerShape(true);
  pointerShown = 1;
  delete mouse;
  mouse = nullptr;
  // keyboard is the platform itself, so it is only set to null, not deleted.
  keyboard = nullptr;
  for (JoystickDevice*& joystick : joysticks) {
    delete joystick;
    joystick = nullptr;
  }
  directInput = nullptr;
  instance = nullptr;
}

void InputDevices::BuildScanCodeTable(bool identity) {
  if (identity) {
    // A 16-bit counter lets the loop reach 256; an 8-bit one would wrap and never end.
    for (uint16_t k = 0; k < 256; ++k) scanToVirtualKey[k] = k;
    return;
  }
  keyboard = nullptr;
  std::memcpy(scanToVirtualKey, FallbackVirtualKeys().data(), sizeof scanToVirtualKey);
}

void InputDevices::PollKeyboard() {
  if (keyboard) {
    keyboard->ReadKeyboard(keys);
    return;
  }
  // Without a keyboard device the buffer holds keys by virtual key; the key
  // test does not read it then.
  if (!instance) return;
  // Each virtual key that reports down is marked kKeyHeld.
  for (int32_t vk = 0; vk < 256; ++vk) keys[vk] = instance->AsyncKeyDown(vk) ? kKeyHeld : 0;
}

bool InputDevices::KeyIsDown(int32_t scanCode) const {
  const int32_t k = scanCode & 0xFF;
  if (keyboard) return (keys[k] & kKeyHeld) != 0;
  // With no keyboard device, the scan code is turned into its virtual key and the platform is
  // asked directly.
  return instance && instance->AsyncKeyDown(scanToVirtualKey[k]);
}

uint8_t InputDevices::ScanCodeToChar(int32_t scanCode) const {
  switch (scanCode) {
    case kScanBackspace:
      return 8;
    case kScanReturn:
    case kScanKeypadEnter:
      return 10;
    case kScanLeftControl:
    case kScanLeftShift:
    case kScanRightShift:
    case kScanLeftAlt:
    case kScanCapsLock:
    case kScanNumLock:
    case kScanMenu:
      return 0;
    default:
      break;
  }
  const uint8_t c = instance ? instance->KeyCharacter(scanCode) : 0;
  // Control characters other than backspace (8) and newline (10) count as no character.
  return (c == 8 || c == 10 || c >= 32) ? c : 0;
}

uint8_t InputDevices::ScanTypedChar() {
  PollKeyboard();
  uint8_t c = 0;
  // Codes 0 to 254 are checked in order, and the first held key that types something wins. Code
  // 255 is never checked.
  for (int32_t k = 0; k < 255 && c == 0; ++k) {
    if (KeyIsDown(k)) c = ScanCodeToChar(k);
  }
  const bool shift = KeyIsDown(kScanLeftShift) || KeyIsDown(kScanRightShift);
  // Example: with Shift held, 'a' (97) becomes 'A' (65).
  if (shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  return c;
}

uint8_t InputDevices::ReadTypedChar() {
  const uint8_t c = ScanTypedChar();
  // A held key yields its character once. Releasing it gives 0, which resets lastTypedChar, so the
  // next press of the same key types again.
  if (c == lastTypedChar) return 0;
  lastTypedChar = c;
  return c;
}

bool InputDevices::AnyCharTyped() {
  const uint8_t c = ScanTypedChar();
  // Releasing a key updates lastTypedChar but reports false.
  if (c == lastTypedChar) return false;
  lastTypedChar = c;
  return c != 0;
}

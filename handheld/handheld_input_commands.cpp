// The input commands of the handheld program over its pad and touchscreen.

#include <cstring>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/input_commands.h"
#include "desktop/joystick_reading.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "handheld/input_devices.h"

namespace {

// The key code as an unsigned number's low 8 bits; negative codes are 0.
int32_t KeyCode(double k) {
  // For example, 300 gives 44 and -5 gives 0.
  const int32_t v = SaturateToInt32(k);
  return v < 0 ? 0 : (v & 0xFF);
}

// Negative numbers are not clamped: -1 becomes pad 255.
int32_t PadNumber(double n) { return SaturateToInt32(n) & 0xFF; }

// The pad sample as last read (the device is not read again).
JoystickState ReadPad(double n) {
  JoystickState sample;
  // Zeroed so that a missing input device yields an all-released, centred sample.
  std::memset(&sample, 0, sizeof sample);
  if (InputDevices* input = engineSettings.inputDevices) input->ReadJoystick(&sample, PadNumber(n));
  return sample;
}

}  // namespace

double GETKEYSTATE(double k) {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return 0.0;
  // The keyboard is polled on every call, before the key is tested.
  input->PollKeyboard();
  return FromFlag(input->KeyIsDown(KeyCode(k)));
}

BasicString GETTYPEDCHAR() {
  InputDevices* input = engineSettings.inputDevices;
  const uint8_t c = input ? input->ReadTypedChar() : 0;
  // A zero character means nothing was typed and gives the empty string.
  if (c == 0) return BasicString();
  const char text[2] = {static_cast<char>(c), '\0'};
  return BasicString(text);
}

double JOYAXISX(double n) { return JoystickAxis(ReadPad(n).lX); }
double JOYAXISY(double n) { return JoystickAxis(ReadPad(n).lY); }
double JOYAXISZ(double n) { return JoystickAxis(ReadPad(n).lZ); }
double JOYAXISRX(double n) { return JoystickAxis(ReadPad(n).lRx); }
double JOYAXISRY(double n) { return JoystickAxis(ReadPad(n).lRy); }
double JOYAXISRZ(double n) { return JoystickAxis(ReadPad(n).lRz); }

double JOYHATX(double n) { return JoystickHatX(ReadPad(n)); }

double JOYHATY(double n) { return JoystickHatY(ReadPad(n)); }

double JOYBUTTON(double n, double k) {
  // The button index is checked before it is used. Each call takes a fresh pad sample.
  return IsJoystickButton(k) ? ReadPad(n).rgbButtons[static_cast<int32_t>(k)] : 0.0;
}

void READJOYSTATE(double* x, double* y, double* button1, double* button2) {
  // Always pad 0.
  ReadJoyState(ReadPad(0), x, y, button1, button2);
}

BasicString JOYSTICKNAME(double n) {
  const InputDevices* input = engineSettings.inputDevices;
  return BasicString(input ? input->GetJoystickName(PadNumber(n)) : "");
}

double COUNTJOYSTICKS() {
  const InputDevices* input = engineSettings.inputDevices;
  return input ? input->GetJoystickCount() : 0;
}

// The handheld has no force feedback.
void PLAYJOYFORCE(double, double, double, double) {}

void QUERYMOUSE(double* x, double* y, double* left, double* right) {
  InputDevices* input = engineSettings.inputDevices;
  MouseState sample{};
  if (input) {
    input->ReadMouse(&sample);
    const ZezaROZaderozi* renderer = engineSettings.renderer;
    // The pointer is held inside the renderer's size, or 0 by 0 without a renderer. The position
    // is read afterwards, from the input devices rather than from the sample.
    input->ClampMouseToScreen(renderer ? renderer->width : 0, renderer ? renderer->height : 0);
  }
  *x = input ? input->pointerX : 0;
  *y = input ? input->pointerY : 0;
  *left = FromFlag(sample.left != 0);
  *right = FromFlag(sample.right != 0);
}

double GETMOUSEVALUE(double k) {
  InputDevices* input = engineSettings.inputDevices;
  MouseState sample{};
  // A failed read gives 0 for every selector.
  if (!input || !input->ReadMouse(&sample)) return 0.0;
  // Selectors 0 to 5 give motion x, motion y, wheel, then left, right and middle buttons. Any
  // other selector gives 0.
  switch (SaturateToInt32(k)) {
    case 0: return sample.dx;
    case 1: return sample.dy;
    case 2: return sample.wheel;
    case 3: return FromFlag(sample.left != 0);
    case 4: return FromFlag(sample.right != 0);
    case 5: return FromFlag(sample.middle != 0);
    default: return 0.0;
  }
}

void SHOWPOINTER(double flag) {
  if (InputDevices* input = engineSettings.inputDevices) input->pointerShown = ToFlag(flag) ? 1 : 0;
}

void MOVEMOUSETO(double x, double y) {
  // Stores the position directly. It is clamped only on the next QUERYMOUSE.
  if (InputDevices* input = engineSettings.inputDevices) {
    input->pointerX = SaturateToInt32(x);
    input->pointerY = SaturateToInt32(y);
  }
}

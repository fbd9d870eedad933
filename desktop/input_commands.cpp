/*
 * Game commands read the keyboard, the mouse and the joysticks through the InputDevices object
 * held in engineSettings.inputDevices. When that object is missing, each command returns 0 or an
 * empty string, or does nothing. Each joystick command takes a new zeroed sample through
 * ReadStick. The mouse commands go through ReadMouse, which tells it which button presses the read
 * uses up.
 */
#include "desktop/input_commands.h"

#include <cstring>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/joystick_reading.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

// A key code as the key command takes it: truncated to 16 bits (out of
// range gives -32768), then its low 8 bits.
int32_t KeyCode(double k) {
  // Example: k = 300 stays 300, and 300 & 0xFF gives 44. k = 40000 is out of range, so it becomes
  // -32768, and -32768 & 0xFF gives 0.
  const int32_t v = ToInt32(k);
  const int32_t word = (v < -32768 || v > 32767) ? -32768 : v;
  return word & 0xFF;
}

// The button a GETMOUSEVALUE code reports, whose presses its read takes.
uint32_t ButtonOfValue(int32_t k) {
  // Codes 0 to 2 (movement and wheel) use up no presses, so reading movement does not lose a
  // pending click.
  switch (k) {
    case 3: return kPointerLeft;
    case 4: return kPointerRight;
    case 5: return kPointerMiddle;
    default: return 0;
  }
}

// The low byte read as a signed byte: 255 gives -1 and 256 gives 0. Numbers such as 10 or -1 read
// as a missing stick, so they give a zero sample.
int32_t JoystickNumber(double n) { return static_cast<int8_t>(ToInt32(n) & 0xFF); }

// The sample of joystick n; all zero when there is no input object.
JoystickState ReadStick(double n) {
  JoystickState state;
  // The zero fill covers the case with no input object. ReadJoystick's own result is ignored.
  std::memset(&state, 0, sizeof state);
  if (InputDevices* input = engineSettings.inputDevices) input->ReadJoystick(JoystickNumber(n), &state);
  return state;
}

}  // namespace

double GETKEYSTATE(double k) {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return 0.0;
  // KeyIsDown does not poll, so the keyboard is polled here first.
  input->PollKeyboard();
  return FromFlag(input->KeyIsDown(KeyCode(k)));
}

BasicString GETTYPEDCHAR() {
  InputDevices* input = engineSettings.inputDevices;
  const uint8_t c = input ? input->ReadTypedChar() : 0;
  // 0 means either no key, or the same key still held since the last read.
  if (c == 0) return BasicString();
  const char text[2] = {static_cast<char>(c), '\0'};
  return BasicString(text);
}

double JOYAXISX(double n) { return JoystickAxis(ReadStick(n).lX); }
double JOYAXISY(double n) { return JoystickAxis(ReadStick(n).lY); }
double JOYAXISZ(double n) { return JoystickAxis(ReadStick(n).lZ); }
double JOYAXISRX(double n) { return JoystickAxis(ReadStick(n).lRx); }
double JOYAXISRY(double n) { return JoystickAxis(ReadStick(n).lRy); }
double JOYAXISRZ(double n) { return JoystickAxis(ReadStick(n).lRz); }

double JOYHATX(double n) { return JoystickHatX(ReadStick(n)); }

double JOYHATY(double n) { return JoystickHatY(ReadStick(n)); }

double JOYBUTTON(double n, double k) {
  // The range is checked on the double before the cast, so 31.9 reads button 31. Negative values
  // and NaN never reach the index or the device.
  return IsJoystickButton(k) ? ReadStick(n).rgbButtons[static_cast<int32_t>(k)] : 0.0;
}

void READJOYSTATE(double* x, double* y, double* button1, double* button2) {
  // This always reads joystick 0, whatever joysticks are attached.
  ReadJoyState(ReadStick(0), x, y, button1, button2);
}

BasicString JOYSTICKNAME(double n) {
  const InputDevices* input = engineSettings.inputDevices;
  return BasicString(input ? input->GetJoystickName(JoystickNumber(n)) : "");
}

double COUNTJOYSTICKS() {
  const InputDevices* input = engineSettings.inputDevices;
  return input ? input->GetJoystickCount() : 0;
}

void PLAYJOYFORCE(double n, double duration, double x, double y) {
  if (InputDevices* input = engineSettings.inputDevices) {
    input->PlayForceFeedback(JoystickNumber(n), 1, duration, x, y);
  }
}

void QUERYMOUSE(double* x, double* y, double* left, double* right) {
  InputDevices* input = engineSettings.inputDevices;
  MouseState state{};
  if (input) {
    // Only left and right presses are used up, so a middle click stays pending for GETMOUSEVALUE
    // 5. With no renderer, the size is 0 by 0, so the position clamps to 0, 0.
    input->ReadMouse(&state, kPointerLeft | kPointerRight);
    const ZezaROZaderozi* renderer = engineSettings.renderer;
    input->ClampMouseToScreen(renderer ? renderer->width : 0, renderer ? renderer->height : 0);
  }
  *x = input ? input->mouseX : 0;
  *y = input ? input->mouseY : 0;
  *left = FromFlag(state.left != 0);
  *right = FromFlag(state.right != 0);
}

double GETMOUSEVALUE(double k) {
  InputDevices* input = engineSettings.inputDevices;
  MouseState state{};
  const int32_t value = ToInt32(k);
  // A read that had to set the device up again gives 0 for every k. Each code uses up only the
  // presses of the button it reports.
  if (!input || !input->ReadMouse(&state, ButtonOfValue(value))) return 0.0;
  switch (value) {
    // Within one frame, dx, dy and the wheel repeat the first sample of that frame.
    case 0: return state.dx;
    case 1: return state.dy;
    case 2: return state.wheel;
    case 3: return FromFlag(state.left != 0);
    case 4: return FromFlag(state.right != 0);
    case 5: return FromFlag(state.middle != 0);
    default: return 0.0;
  }
}

void SHOWPOINTER(double flag) {
  if (InputDevices* input = engineSettings.inputDevices) input->ShowPointer(ToFlag(flag));
}

void MOVEMOUSETO(double x, double y) {
  if (InputDevices* input = engineSettings.inputDevices) {
    input->mouseX = ToInt32(x);
    input->mouseY = ToInt32(y);
  }
}

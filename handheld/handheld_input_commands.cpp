// The input commands of the handheld program over its pad and touchscreen.

#include <cstring>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/input_commands.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "handheld/input_devices.h"

namespace {

constexpr double kAxisScale = 32767.0;
constexpr int32_t kReadJoyStateScale = 30000;
constexpr uint32_t kHatRight = 9000;
constexpr uint32_t kHatLeft = 27000;
constexpr uint32_t kHatUp = 0;
constexpr uint32_t kHatDown = 18000;

// The key code as an unsigned number's low 8 bits; negative codes are 0.
int32_t KeyCode(double k) {
  const int32_t v = SaturateToInt32(k);
  return v < 0 ? 0 : (v & 0xFF);
}

int32_t PadNumber(double n) { return SaturateToInt32(n) & 0xFF; }

// The pad sample as last read (the device is not read again).
JoystickState ReadPad(double n) {
  JoystickState sample;
  std::memset(&sample, 0, sizeof sample);
  if (InputDevices* input = engineSettings.inputDevices) input->ReadJoystick(&sample, PadNumber(n));
  return sample;
}

double Axis(int32_t value) {
  const double a = value / kAxisScale;
  return a < -1.0 ? -1.0 : (a > 1.0 ? 1.0 : a);
}

}  // namespace

double GETKEYSTATE(double k) {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return 0.0;
  input->PollKeyboard();
  return FromFlag(input->KeyIsDown(KeyCode(k)));
}

BasicString GETTYPEDCHAR() {
  InputDevices* input = engineSettings.inputDevices;
  const uint8_t c = input ? input->ReadTypedChar() : 0;
  if (c == 0) return BasicString();
  const char text[2] = {static_cast<char>(c), '\0'};
  return BasicString(text);
}

double JOYAXISX(double n) { return Axis(ReadPad(n).lX); }
double JOYAXISY(double n) { return Axis(ReadPad(n).lY); }
double JOYAXISZ(double n) { return Axis(ReadPad(n).lZ); }
double JOYAXISRX(double n) { return Axis(ReadPad(n).lRx); }
double JOYAXISRY(double n) { return Axis(ReadPad(n).lRy); }
double JOYAXISRZ(double n) { return Axis(ReadPad(n).lRz); }

double JOYHATX(double n) {
  const uint32_t hat = ReadPad(n).rgdwPOV[0];
  return hat == kHatRight ? 1.0 : (hat == kHatLeft ? -1.0 : 0.0);
}

double JOYHATY(double n) {
  const uint32_t hat = ReadPad(n).rgdwPOV[0];
  return hat == kHatUp ? -1.0 : (hat == kHatDown ? 1.0 : 0.0);
}

double JOYBUTTON(double n, double k) {
  if (!(k >= 0.0 && k < 32.0)) return 0.0;
  return ReadPad(n).rgbButtons[static_cast<int32_t>(k)];
}

void READJOYSTATE(double* x, double* y, double* button1, double* button2) {
  const JoystickState sample = ReadPad(0);
  *x = sample.lX / kReadJoyStateScale;
  *y = sample.lY / kReadJoyStateScale;
  *button1 = sample.rgbButtons[0];
  *button2 = sample.rgbButtons[1];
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
  if (!input || !input->ReadMouse(&sample)) return 0.0;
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
  if (InputDevices* input = engineSettings.inputDevices) {
    input->pointerX = SaturateToInt32(x);
    input->pointerY = SaturateToInt32(y);
  }
}

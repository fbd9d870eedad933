#include "desktop/wait_commands.h"

#include "core/basic_number.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/font_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/joystick_reading.h"
#include "desktop/music_commands.h"
#include "desktop/input_devices.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/scan_codes.h"

namespace {

constexpr int kWaitPasses = 15;
constexpr uint32_t kWaitPassMs = 5;
constexpr int32_t kTextInputBackground = 3;
constexpr int kCursorIdleFrames = 20;

struct MouseReference {
  int32_t x, y;
  bool left, right;
};

// Reads the mouse and keeps the position on the screen. A click the wait
// ends on stays for the read after it (WAITFORMOUSE's, the program's).
MouseReference ReadClampedMouse(InputDevices& input) {
  MouseState state{};
  input.ReadMouse(&state, 0);
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  input.ClampMouseToScreen(renderer ? renderer->width : 0, renderer ? renderer->height : 0);
  return {input.mouseX, input.mouseY, state.left != 0, state.right != 0};
}

bool JoystickActive(InputDevices& input) {
  for (int32_t j = input.GetJoystickCount() - 1; j >= 0; --j) {
    JoystickState state{};
    input.ReadJoystick(j, &state);
    if (JoystickSampleActive(state)) return true;
  }
  return false;
}

// One pass of the idle wait; true when any input changed.
bool InputChanged(InputDevices& input, const MouseReference& reference) {
  RestartEndedMusic();
  if (engineSettings.renderer) engineSettings.renderer->PumpMessages();
  input.PollKeyboard();
  input.mouseFresh = 1;
  if (engineSettings.escapeQuits != 0 &&
      (input.KeyIsDown(kScanEscapeAlternative) || input.KeyIsDown(kScanEscape))) {
    EndProgram();
  }
  for (int32_t k = 0; k < 255; ++k) {
    input.PollKeyboard();
    if (input.KeyIsDown(k)) return true;
  }
  const MouseReference now = ReadClampedMouse(input);
  if (now.x != reference.x || now.y != reference.y || now.left != reference.left ||
      now.right != reference.right) {
    return true;
  }
  return JoystickActive(input);
}

}  // namespace

void WaitAnyInput() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  const MouseReference reference = ReadClampedMouse(*input);
  for (int pass = 0; pass < kWaitPasses; ++pass) {
    if (InputChanged(*input, reference)) return;
    SLEEPMS(kWaitPassMs);
  }
}

void WAITFORKEY() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  while (!input->AnyCharTyped()) {
    RestartEndedMusic();
    if (engineSettings.renderer) engineSettings.renderer->PumpMessages();
    WaitAnyInput();
  }
  // Until the typing ends; the pump keeps the window answering meanwhile.
  while (input->AnyCharTyped()) {
    if (engineSettings.renderer) engineSettings.renderer->PumpMessages();
  }
}

void WAITFORMOUSE() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  while (input->AnyMouseButton()) {
    if (engineSettings.renderer) engineSettings.renderer->PumpMessages();
  }
  while (!input->AnyMouseButton()) WaitAnyInput();
}

void TEXTINPUT(BasicString& text, double x, double y) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  InputDevices* input = engineSettings.inputDevices;
  if (!renderer || !input) return;
  renderer->GrabScreenToBackground(kTextInputBackground);
  renderer->DrawBackground(kTextInputBackground);
  renderer->DrawText(engineSettings.currentFont, text.GetText(), static_cast<float>(x),
                     static_cast<float>(y), 0.0f);
  bool cursor = false;
  int idle = 0;
  for (;;) {
    SHOWFRAME();
    const uint8_t c = input->ReadTypedChar();
    if (c == 10) break;
    if (c == 8) {
      if (text.Length() > 0) text.TruncateAt(text.Length() - 1);
    } else if (c != 0) {
      const char typed[2] = {static_cast<char>(c), '\0'};
      text.Append(typed);
    } else if (++idle > kCursorIdleFrames) {
      cursor = !cursor;
      idle = 0;
    }
    renderer->DrawBackground(kTextInputBackground);
    BasicString shown(text);
    if (cursor) shown.Append("_");
    DRAWTEXTAT(shown, ToInt32(x), ToInt32(y));
  }
  renderer->FreeBackground(kTextInputBackground);
}

void NUMBERINPUT(double* result, double x, double y) {
  BasicString line;
  TEXTINPUT(line, x, y);
  *result = line.ToNumber();
}

// The handheld's waiting commands: short idle waits on the pad and the
// touchscreen, and line input from the buttons.

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/font_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/joystick_reading.h"
#include "desktop/wait_commands.h"
#include "handheld/handheld_frame.h"
#include "handheld/handheld_renderer.h"
#include "handheld/input_devices.h"

namespace {

// Fifteen passes of 5 ms each: with no input, WaitAnyInput returns after about 75 ms plus the time
// spent polling.
constexpr int kWaitPasses = 15;
constexpr uint32_t kWaitPassMs = 5;
// This background slot holds the screen as it was, so each frame redraws it under the line being
// edited.
constexpr int32_t kTextInputBackground = 3;
// idle must exceed 20, so the cursor flips once every 21 frames with no character.
constexpr int kCursorIdleFrames = 20;

struct TouchReference {
  int32_t x, y;
  bool left, right;
};

TouchReference ReadClampedTouch(InputDevices& input) {
  MouseState sample{};
  input.ReadMouse(&sample);
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  // With no renderer, the pointer is clamped to 0, 0.
  input.ClampMouseToScreen(renderer ? renderer->width : 0, renderer ? renderer->height : 0);
  // The position comes from the pointer the clamp has just adjusted, not from the sample.
  return {input.pointerX, input.pointerY, sample.left != 0, sample.right != 0};
}

bool PadActive(InputDevices& input) {
  for (int32_t pad = input.GetJoystickCount() - 1; pad >= 0; --pad) {
    JoystickState sample;
    input.ReadJoystick(&sample, pad);
    if (JoystickSampleActive(sample)) return true;
  }
  return false;
}

void Pump() {
  // A false return from PumpMessages ends the program.
  if (engineSettings.renderer && !engineSettings.renderer->PumpMessages()) EndProgram();
}

// One pass of the idle wait; true when any input was seen.
bool InputSeen(InputDevices& input, const TouchReference& reference) {
  Pump();
  input.PollKeyboard();
  input.inputPolled = 1;
  // When escapeQuits is set, scan code 1 being held ends the program.
  if (engineSettings.escapeQuits != 0 && input.KeyIsDown(1)) EndProgram();
  // The buttons are polled again before each code is tested, so every test sees a fresh button
  // word.
  for (int32_t code = 0; code < 255; ++code) {
    input.PollKeyboard();
    if (input.KeyIsDown(code)) return true;
  }
  const TouchReference now = ReadClampedTouch(input);
  // Any change from the reference position or button state counts as input.
  if (now.x != reference.x || now.y != reference.y || now.left != reference.left ||
      now.right != reference.right) {
    return true;
  }
  return PadActive(input);
}

}  // namespace

void WaitAnyInput() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  // The reference is taken once, so a touch that moves at any point during the wait ends it.
  const TouchReference reference = ReadClampedTouch(*input);
  for (int pass = 0; pass < kWaitPasses; ++pass) {
    if (InputSeen(*input, reference)) return;
    SleepMilliseconds(kWaitPassMs);
  }
}

void WAITFORKEY() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  while (!input->AnyCharTyped()) {
    Pump();
    WaitAnyInput();
  }
  while (input->AnyCharTyped()) {
  }
}

void WAITFORMOUSE() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  while (input->AnyMouseButton()) Pump();
  while (!input->AnyMouseButton()) WaitAnyInput();
}

void TEXTINPUT(BasicString& text, double x, double y) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  InputDevices* input = engineSettings.inputDevices;
  if (!renderer || !input) return;
  renderer->GrabScreenToBackground(kTextInputBackground);
  renderer->DrawBackground(kTextInputBackground);
  DRAWTEXTAT(text, x, y);
  bool cursor = false;
  int idle = 0;
  for (;;) {
    SHOWFRAME();
    const uint8_t c = input->ReadTypedChar();
    // 10 finishes the line, 8 deletes the last character, and 0 means nothing new was typed.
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
    // The cursor goes on a copy, so the returned text never contains "_".
    if (cursor) shown.Append("_");
    DRAWTEXTAT(shown, x, y);
  }
  renderer->FreeBackground(kTextInputBackground);
}

void NUMBERINPUT(double* result, double x, double y) {
  BasicString line;
  // The number is taken from the whole typed line.
  TEXTINPUT(line, x, y);
  *result = line.ToNumber();
}

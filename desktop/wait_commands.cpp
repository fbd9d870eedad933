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

  // The buttons that read pressed, as kPointerLeft...
  uint32_t Buttons() const { return (left ? kPointerLeft : 0) | (right ? kPointerRight : 0); }
};

// Reads the mouse and keeps the position on the screen. The read takes no
// press: a click the wait ends on stays for the read after it
// (WAITFORMOUSE's, the program's).
MouseReference ReadClampedMouse(InputDevices& input) {
  MouseState state{};
  input.ReadMouse(&state, 0);
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  input.ClampMouseToScreen(renderer ? renderer->width : 0, renderer ? renderer->height : 0);
  return {input.mouseX, input.mouseY, state.left != 0, state.right != 0};
}

// What ended a pass of the idle wait.
enum class Change { kNone, kMouse, kOther };

bool JoystickActive(InputDevices& input) {
  for (int32_t j = input.GetJoystickCount() - 1; j >= 0; --j) {
    JoystickState state{};
    input.ReadJoystick(j, &state);
    if (JoystickSampleActive(state)) return true;
  }
  return false;
}

// One pass of the idle wait: what changed, if anything. The buttons the
// pass read pressed are added to seen.
Change InputChanged(InputDevices& input, const MouseReference& reference, uint32_t* seen) {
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
    if (input.KeyIsDown(k)) return Change::kOther;
  }
  const MouseReference now = ReadClampedMouse(input);
  *seen |= now.Buttons();
  if (now.x != reference.x || now.y != reference.y || now.left != reference.left ||
      now.right != reference.right) {
    return Change::kMouse;
  }
  return JoystickActive(input) ? Change::kOther : Change::kNone;
}

}  // namespace

// Ended otherwise than on the mouse, the wait takes the presses it read,
// as each of its reads was a look at the buttons.
void WaitAnyInput() {
  InputDevices* input = engineSettings.inputDevices;
  if (!input) return;
  const MouseReference reference = ReadClampedMouse(*input);
  uint32_t seen = reference.Buttons();
  Change change = Change::kNone;
  for (int pass = 0; pass < kWaitPasses && change == Change::kNone; ++pass) {
    change = InputChanged(*input, reference, &seen);
    if (change == Change::kNone) SLEEPMS(kWaitPassMs);
  }
  if (change != Change::kMouse && seen != 0) {
    MouseState state{};
    input->ReadMouse(&state, seen);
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

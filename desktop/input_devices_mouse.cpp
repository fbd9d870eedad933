// The mouse of the input object: the device when the pointer is captured,
// the system pointer otherwise, with one sample of movement per frame.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "desktop/input_devices.h"
#include "desktop/platform/desktop_platform.h"

namespace {

// Where the pointer is put back after each relative reading without a
// mouse device, in screen coordinates.
constexpr int32_t kPointerHome = 200;

int16_t WheelDirection(int32_t steps) { return steps > 0 ? 1 : (steps < 0 ? -1 : 0); }

// A movement as the 16-bit value the sample keeps.
int16_t Movement(int64_t from, int64_t to) { return static_cast<int16_t>(to - from); }

// The kept position moved by d, held inside the 32-bit range.
void MoveKept(int32_t* position, int16_t d) {
  *position = static_cast<int32_t>(std::clamp<int64_t>(int64_t{*position} + d, INT32_MIN, INT32_MAX));
}

}  // namespace

bool InputDevices::ReadMouse(MouseState* state, uint32_t takePresses) {
  std::memset(state, 0, sizeof *state);
  if (!mouseFresh) {
    state->dx = lastDx;
    state->dy = lastDy;
    state->wheel = lastWheel;
  }
  if (mouse) return ReadMouseDevice(state);
  ReadPointer(state, takePresses);
  return true;
}

bool InputDevices::ReadMouseDevice(MouseState* state) {
  MouseDeviceState raw;
  if (!mouse->GetState(&raw)) {
    if (!mouse->Acquire()) {
      mouse->SetCooperativeLevel(window, mouseCooperativeLevel);
      mouse->Acquire();
      std::memset(state, 0, sizeof *state);
      return false;
    }
    // Re-acquired but still unreadable: nothing held, the frame's movement
    // as far as it was sampled.
    if (!mouse->GetState(&raw)) return true;
  }
  if (mouseFresh) {
    mouseFresh = 0;
    state->wheel = WheelDirection(raw.wheel);
    if (pointerShown) {
      SampleAbsolute(&state->dx, &state->dy);
    } else {
      state->dx = static_cast<int16_t>(raw.dx);
      state->dy = static_cast<int16_t>(raw.dy);
      MoveKept(&mouseX, state->dx);
      MoveKept(&mouseY, state->dy);
    }
    KeepSample(state);
  }
  state->left = raw.buttons[0] != 0;
  state->right = raw.buttons[1] != 0;
  state->middle = raw.buttons[2] != 0;
  return true;
}

void InputDevices::ReadPointer(MouseState* state, uint32_t takePresses) {
  if (!instance) return;
  if (mouseFresh) {
    mouseFresh = 0;
    if (pointerShown) {
      SampleAbsolute(&state->dx, &state->dy);
    } else {
      int32_t x = 0;
      int32_t y = 0;
      instance->GetPointerPosition(nullptr, &x, &y);
      instance->SetPointerPosition(nullptr, kPointerHome, kPointerHome);
      state->dx = Movement(kPointerHome, x);
      state->dy = Movement(kPointerHome, y);
      MoveKept(&mouseX, state->dx);
      MoveKept(&mouseY, state->dy);
    }
    state->wheel = 0;
    KeepSample(state);
  }
  const uint32_t held = instance->PointerButtons() | instance->PointerPresses(takePresses);
  state->left = (held & kPointerLeft) != 0;
  state->right = (held & kPointerRight) != 0;
  state->middle = (held & kPointerMiddle) != 0;
}

void InputDevices::SampleAbsolute(int16_t* dx, int16_t* dy) {
  int32_t x = mouseX;
  int32_t y = mouseY;
  if (instance) instance->GetPointerPosition(window, &x, &y);
  *dx = Movement(mouseX, x);
  *dy = Movement(mouseY, y);
  mouseX = x;
  mouseY = y;
}

void InputDevices::KeepSample(MouseState* state) {
  lastDx = state->dx;
  lastDy = state->dy;
  lastWheel = state->wheel;
}

bool InputDevices::AnyMouseButton() {
  mouseFresh = 1;
  MouseState state;
  ReadMouse(&state);
  return state.left != 0 || state.right != 0 || state.middle != 0;
}

void InputDevices::SetMouseLevel(int32_t level) {
  if (!mouse) return;
  mouse->Unacquire();
  mouseCooperativeLevel = level;
  mouse->SetCooperativeLevel(window, level);
  mouse->Acquire();
}

void InputDevices::PutPointerAtMouse() {
  if (instance && window) instance->SetPointerPosition(window, mouseX, mouseY);
}

void InputDevices::SetPointerShape(bool arrow) {
  if (instance) instance->ShowPointer(arrow);
}

void InputDevices::ShowPointer(bool show) {
  SetMouseLevel(show ? kMouseShared : kMouseExclusive);
  if (show && pointerShown == 0) PutPointerAtMouse();
  SetPointerShape(show);
  pointerShown = show ? 1 : 0;
}

void InputDevices::ClampMouseToScreen(int32_t width, int32_t height) {
  // The upper limit first, so an empty screen leaves 0.
  mouseX = std::max(std::min(mouseX, width - 1), 0);
  mouseY = std::max(std::min(mouseY, height - 1), 0);
}

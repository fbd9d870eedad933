#include "desktop/platform/offscreen_input.h"

#include <cstring>

bool OffscreenMouse::SetCooperativeLevel(PlatformWindow*, int32_t level) {
  if (level != kMouseExclusive && level != kMouseShared) return false;
  hand_.level = level;
  return true;
}

bool OffscreenMouse::Acquire() {
  ++hand_.acquireCount;
  if (hand_.acquireFails) return false;
  hand_.acquired = true;
  hand_.lost = false;
  return true;
}

bool OffscreenMouse::GetState(MouseDeviceState* state) {
  if (!hand_.acquired || hand_.lost) return false;
  state->dx = hand_.dx;
  state->dy = hand_.dy;
  state->wheel = hand_.wheel;
  std::memcpy(state->buttons, hand_.buttons, sizeof state->buttons);
  hand_.dx = 0;
  hand_.dy = 0;
  hand_.wheel = 0;
  return true;
}

ScriptedJoystick::ScriptedJoystick() {
  std::memset(&state, 0, sizeof state);
  for (uint32_t& hat : state.rgdwPOV) hat = kHatCentred;
}

bool OffscreenJoystick::Acquire() {
  ++hand_.acquireCount;
  return true;
}

bool OffscreenJoystick::Poll() {
  ++hand_.pollCount;
  if (!hand_.pollFails) return true;
  hand_.pollFails = false;
  return false;
}

bool OffscreenJoystick::GetState(JoystickState* state) {
  *state = hand_.state;
  return true;
}

bool OffscreenJoystick::PlayConstantForce(const ConstantForce& force, uint32_t iterations) {
  hand_.played.push_back({force, iterations});
  return true;
}

void FillUsKeyCharacters(uint8_t characters[256]) {
  // Scan codes 0 to 83: the main block, then the keypad.
  static constexpr char kMainBlock[] =
      "\0\0" "1234567890-=" "\0\0" "qwertyuiop[]" "\0\0" "asdfghjkl;'`" "\0\\" "zxcvbnm,./"
      "\0*\0 \0" "\0\0\0\0\0\0\0\0\0\0" "\0\0" "789-456+1230.";
  std::memset(characters, 0, 256);
  std::memcpy(characters, kMainBlock, sizeof kMainBlock - 1);
  // Keys whose layout character is a control character, as a layout gives them.
  characters[1] = 27;    // Escape
  characters[14] = 8;    // Backspace
  characters[15] = 9;    // Tab
  characters[28] = 13;   // Return
  characters[156] = 13;  // keypad Enter
  characters[181] = '/';  // keypad /
}

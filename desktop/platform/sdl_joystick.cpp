#include "desktop/platform/sdl_joystick.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kAxes = 6;
constexpr size_t kSliders = 2;
constexpr size_t kHats = 4;
constexpr size_t kButtons = 32;
constexpr int32_t kFullForce = 10000;

}  // namespace

int32_t JoystickAxisOfSdl(int16_t value) {
  // Stretches the positive half so that a stick fully right reads 32768.
  if (value <= 0) return value;
  return int32_t{value} * 32768 / 32767;
}

uint32_t HatAngleOfSdl(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kHatCentred;
  }
}

void FillJoystickState(const SdlJoystickSample& sample, JoystickState* state) {
  std::memset(state, 0, sizeof *state);
  int32_t* axes[kAxes + kSliders] = {&state->lX,  &state->lY,  &state->lZ,
                                     &state->lRx, &state->lRy, &state->lRz,
                                     &state->rglSlider[0], &state->rglSlider[1]};
  for (size_t i = 0; i < std::min(sample.axes.size(), std::size(axes)); ++i) {
    *axes[i] = JoystickAxisOfSdl(sample.axes[i]);
  }
  for (size_t i = 0; i < kHats; ++i) {
    state->rgdwPOV[i] = i < sample.hats.size() ? HatAngleOfSdl(sample.hats[i]) : kHatCentred;
  }
  for (size_t i = 0; i < std::min(sample.buttons.size(), kButtons); ++i) {
    state->rgbButtons[i] = sample.buttons[i] ? kButtonPressed : 0;
  }
}

SDL_HapticEffect SdlConstantForceEffect(const ConstantForce& force) {
  SDL_HapticEffect effect;
  std::memset(&effect, 0, sizeof effect);
  SDL_HapticConstant& constant = effect.constant;
  constant.type = SDL_HAPTIC_CONSTANT;
  constant.direction.type = SDL_HAPTIC_CARTESIAN;
  constant.direction.dir[0] = force.directionX;
  constant.direction.dir[1] = force.directionY;
  constant.length = force.durationMicroseconds / 1000;
  const int32_t magnitude = std::clamp(force.magnitude, -kFullForce, kFullForce);
  constant.level = static_cast<Sint16>(magnitude * 32767 / kFullForce);
  return effect;
}

SdlJoystick* SdlJoystick::Open(int32_t index) {
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) return nullptr;
  // A stick without force feedback simply has no haptic device.
  SDL_Haptic* haptic = SDL_JoystickIsHaptic(joystick) == SDL_TRUE
                           ? SDL_HapticOpenFromJoystick(joystick)
                           : nullptr;
  SdlJoystick* device = new (std::nothrow) SdlJoystick(joystick, haptic);
  if (device) return device;
  if (haptic) SDL_HapticClose(haptic);
  SDL_JoystickClose(joystick);
  return nullptr;
}

SdlJoystick::SdlJoystick(SDL_Joystick* joystick, SDL_Haptic* haptic)
    : joystick_(joystick), haptic_(haptic) {
  const char* name = SDL_JoystickName(joystick);
  name_ = name ? name : "";
}

SdlJoystick::~SdlJoystick() {
  // Closing the haptic device destroys its effects.
  if (haptic_) SDL_HapticClose(haptic_);
  SDL_JoystickClose(joystick_);
}

bool SdlJoystick::Acquire() { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }

bool SdlJoystick::Poll() {
  if (SDL_JoystickGetAttached(joystick_) != SDL_TRUE) return false;
  SDL_JoystickUpdate();
  return true;
}

bool SdlJoystick::GetState(JoystickState* state) {
  SdlJoystickSample sample;
  for (int i = 0; i < SDL_JoystickNumAxes(joystick_); ++i) {
    sample.axes.push_back(SDL_JoystickGetAxis(joystick_, i));
  }
  for (int i = 0; i < SDL_JoystickNumHats(joystick_); ++i) {
    sample.hats.push_back(SDL_JoystickGetHat(joystick_, i));
  }
  for (int i = 0; i < SDL_JoystickNumButtons(joystick_); ++i) {
    sample.buttons.push_back(SDL_JoystickGetButton(joystick_, i));
  }
  FillJoystickState(sample, state);
  return true;
}

bool SdlJoystick::HasForceFeedback() {
  return haptic_ && (SDL_HapticQuery(haptic_) & SDL_HAPTIC_CONSTANT) != 0;
}

void SdlJoystick::ResetForces() {
  if (!haptic_) return;
  SDL_HapticStopAll(haptic_);
  for (int id : effects_) SDL_HapticDestroyEffect(haptic_, id);
  effects_.clear();
}

bool SdlJoystick::PlayConstantForce(const ConstantForce& force, uint32_t iterations) {
  if (!haptic_) return false;
  SDL_HapticEffect effect = SdlConstantForceEffect(force);
  const int id = SDL_HapticNewEffect(haptic_, &effect);
  if (id < 0) return false;
  effects_.push_back(id);
  if (SDL_HapticQuery(haptic_) & SDL_HAPTIC_GAIN) {
    SDL_HapticSetGain(haptic_, static_cast<int>(std::min<uint32_t>(force.gain, kFullForce) / 100));
  }
  return SDL_HapticRunEffect(haptic_, id, iterations) == 0;
}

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

// The newest device SDL has: device instances are numbered as they come.
SDL_JoystickID NewestDevice() {
  SDL_JoystickID newest = -1;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    newest = std::max(newest, SDL_JoystickGetDeviceInstanceID(i));
  }
  return newest;
}

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

// A stick without force feedback simply has no haptic device.
SDL_Haptic* OpenHaptic(SDL_Joystick* joystick) {
  return SDL_JoystickIsHaptic(joystick) == SDL_TRUE ? SDL_HapticOpenFromJoystick(joystick) : nullptr;
}

}  // namespace

void SdlJoystickSet::Remove(const SdlJoystick* stick) {
  sticks_.erase(std::remove(sticks_.begin(), sticks_.end(), stick), sticks_.end());
}

bool SdlJoystickSet::Reads(SDL_JoystickID device) const {
  return std::any_of(sticks_.begin(), sticks_.end(),
                     [device](const SdlJoystick* stick) { return stick->Device() == device; });
}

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

SdlJoystick* SdlJoystick::Open(int32_t index, SdlJoystickSet* set) {
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) return nullptr;
  SdlJoystick* device = new (std::nothrow) SdlJoystick(joystick, index, set);
  if (!device) SDL_JoystickClose(joystick);
  return device;
}

SdlJoystick::SdlJoystick(SDL_Joystick* joystick, int32_t index, SdlJoystickSet* set)
    : joystick_(joystick),
      haptic_(OpenHaptic(joystick)),
      guid_(SDL_JoystickGetGUID(joystick)),
      place_(index),
      newestAtOpen_(NewestDevice()),
      set_(set) {
  const char* name = SDL_JoystickName(joystick);
  name_ = name ? name : "";
  if (set_) set_->Add(this);
}

SdlJoystick::~SdlJoystick() {
  if (set_) set_->Remove(this);
  Close();
}

void SdlJoystick::Close() {
  // Closing the haptic device destroys its effects.
  if (haptic_) SDL_HapticClose(haptic_);
  haptic_ = nullptr;
  effects_.clear();
  SDL_JoystickClose(joystick_);
}

bool SdlJoystick::Acquire() {
  if (SDL_JoystickGetAttached(joystick_) == SDL_TRUE) return true;
  SDL_JoystickUpdate();  // takes in the devices that came and went
  const int32_t index = Returned();
  return index >= 0 && Take(index);
}

// Devices that were there when this stick was opened are other sticks, not
// this one back. Of the newer ones, the newest of this stick's GUID: the one
// that just came back, where several sticks of one kind are about.
int32_t SdlJoystick::Returned() const {
  int32_t same = -1;
  SDL_JoystickID sameDevice = -1;
  int32_t atPlace = -1;
  for (int32_t i = 0; i < SDL_NumJoysticks(); ++i) {
    const SDL_JoystickID device = SDL_JoystickGetDeviceInstanceID(i);
    if (device <= newestAtOpen_ || (set_ && set_->Reads(device))) continue;
    if (SameGuid(SDL_JoystickGetDeviceGUID(i), guid_)) {
      if (device > sameDevice) {
        same = i;
        sameDevice = device;
      }
    } else if (i == place_) {
      atPlace = i;
    }
  }
  return same >= 0 ? same : atPlace;
}

bool SdlJoystick::Take(int32_t index) {
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) return false;
  Close();
  joystick_ = joystick;
  haptic_ = OpenHaptic(joystick);
  guid_ = SDL_JoystickGetGUID(joystick);
  newestAtOpen_ = NewestDevice();
  return true;
}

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

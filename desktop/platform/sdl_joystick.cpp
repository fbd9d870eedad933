/*
 * Wraps SDL joysticks as engine JoystickDevices and reopens a stick that was unplugged once SDL
 * has it back. Each SdlJoystick registers with an SdlJoystickSet, which keeps an SDL event watch
 * installed while it holds any stick. That watch stamps a removed stick with its loss order and
 * the newest device instance at that moment. When Acquire finds its stick detached, the set
 * gathers the lost sticks and the present devices no stick reads, MatchReturnedSticks picks the
 * device, and Take reopens it. Reading goes Poll then GetState, which samples SDL into an
 * SdlJoystickSample and converts it through FillJoystickState.
 */
#include "desktop/platform/sdl_joystick.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

namespace {

constexpr size_t kAxes = 6;
constexpr size_t kSliders = 2;
constexpr size_t kHats = 4;
constexpr size_t kButtons = 32;
// Engine full scale for force magnitude and gain: magnitudes are clamped to -10000..10000 and
// gains to at most 10000.
constexpr int32_t kFullForce = 10000;

// The newest device SDL has: device instances are numbered as they come.
SDL_JoystickID NewestDevice() {
  // Starting at -1 leaves the result at -1 when no device is present.
  SDL_JoystickID newest = -1;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    newest = std::max(newest, SDL_JoystickGetDeviceInstanceID(i));
  }
  return newest;
}

bool SameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

std::string Text(const char* text) { return text ? text : ""; }

SdlStickIdentity IdentityOf(SDL_Joystick* joystick) {
  return {SDL_JoystickGetGUID(joystick), Text(SDL_JoystickGetSerial(joystick)),
          Text(SDL_JoystickPath(joystick))};
}

// A stick without force feedback simply has no haptic device.
SDL_Haptic* OpenHaptic(SDL_Joystick* joystick) {
  return SDL_JoystickIsHaptic(joystick) == SDL_TRUE ? SDL_HapticOpenFromJoystick(joystick) : nullptr;
}

// Both sides must be non-empty; with an empty serial on either side, nothing is concluded from
// serials.
bool Known(const std::string& a, const std::string& b) { return !a.empty() && !b.empty(); }

// The device is the stick for sure: the same serial, or the same path where
// either has no serial.
bool SurelyIs(const SdlStickIdentity& stick, const SdlStickIdentity& device) {
  // For example, serials "A" and "" fall through to the path comparison, and two empty paths never
  // match.
  if (Known(stick.serial, device.serial)) return stick.serial == device.serial;
  return Known(stick.path, device.path) && stick.path == device.path;
}

// Another serial: another pad, whatever its kind and path.
bool SurelyNot(const SdlStickIdentity& stick, const SdlStickIdentity& device) {
  return Known(stick.serial, device.serial) && stick.serial != device.serial;
}

}  // namespace

std::vector<int> MatchReturnedSticks(const std::vector<LostSdlStick>& lost,
                                     const std::vector<PresentSdlDevice>& devices) {
  // match holds one device entry per lost stick, -1 until found; taken keeps two sticks from
  // claiming one device.
  std::vector<int> match(lost.size(), -1);
  std::vector<bool> taken(devices.size(), false);
  // Whether device d came after stick s was lost and may be it.
  const auto may = [&](size_t s, size_t d) {
    return devices[d].device > lost[s].newestAtLoss &&
           !SurelyNot(lost[s].identity, devices[d].identity);
  };
  const auto ofKind = [&](size_t s, size_t d) {
    return may(s, d) && SameGuid(lost[s].identity.guid, devices[d].identity.guid);
  };
  const auto give = [&](size_t s, size_t d) {
    match[s] = static_cast<int>(d);
    taken[d] = true;
  };
  // The first pass takes only sure matches and walks the lost sticks in vector order.
  for (size_t s = 0; s < lost.size(); ++s) {
    for (size_t d = 0; d < devices.size() && match[s] < 0; ++d) {
      if (!taken[d] && may(s, d) && SurelyIs(lost[s].identity, devices[d].identity)) give(s, d);
    }
  }
  // The later passes go by loss order; stable_sort keeps the vector order for equal lossOrder
  // values.
  std::vector<size_t> order(lost.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return lost[a].lossOrder < lost[b].lossOrder; });
  for (size_t s : order) {
    if (match[s] >= 0) continue;
    int first = -1;
    for (size_t d = 0; d < devices.size(); ++d) {
      if (taken[d] || !ofKind(s, d)) continue;
      // This pass keeps the lowest instance of the kind, which is the earliest to come back. For
      // example, with two pads of one GUID lost as 1 and 2 and devices 7 and 9 back, stick 1 gets
      // 7 and stick 2 gets 9.
      if (first < 0 || devices[d].device < devices[static_cast<size_t>(first)].device) {
        first = static_cast<int>(d);
      }
    }
    if (first >= 0) give(s, static_cast<size_t>(first));
  }
  for (size_t s : order) {
    if (match[s] >= 0) continue;
    bool kindCame = false;
    // kindCame ignores taken, so a device of the stick's kind that another stick already took
    // still blocks the fallback by index.
    for (size_t d = 0; d < devices.size(); ++d) kindCame = kindCame || ofKind(s, d);
    for (size_t d = 0; d < devices.size() && !kindCame && match[s] < 0; ++d) {
      if (!taken[d] && may(s, d) && devices[d].index == lost[s].place) give(s, d);
    }
  }
  return match;
}

// The watch holds this pointer, so it must be removed before the set goes.
SdlJoystickSet::~SdlJoystickSet() {
  if (watching_) SDL_DelEventWatch(WatchRemovals, this);
}

void SdlJoystickSet::Add(SdlJoystick* stick) {
  sticks_.push_back(stick);
  // The watch is registered once, when the first stick is added.
  if (!watching_) SDL_AddEventWatch(WatchRemovals, this);
  watching_ = true;
}

void SdlJoystickSet::Remove(const SdlJoystick* stick) {
  sticks_.erase(std::remove(sticks_.begin(), sticks_.end(), stick), sticks_.end());
  // The watch is dropped with the last stick; a later Add registers it again.
  if (sticks_.empty() && watching_) SDL_DelEventWatch(WatchRemovals, this);
  watching_ = watching_ && !sticks_.empty();
}

bool SdlJoystickSet::Reads(SDL_JoystickID device) const {
  return std::any_of(sticks_.begin(), sticks_.end(),
                     [device](const SdlJoystick* stick) { return stick->Device() == device; });
}

// SDL reports removals in the order it learns of them, before any stick is
// read again.
int SdlJoystickSet::WatchRemovals(void* self, SDL_Event* event) {
  if (event->type != SDL_JOYDEVICEREMOVED) return 1;
  auto* set = static_cast<SdlJoystickSet*>(self);
  for (SdlJoystick* stick : set->sticks_) {
    if (stick->Device() == event->jdevice.which) set->NoteLost(stick);
  }
  return 1;
}

void SdlJoystickSet::NoteLost(SdlJoystick* stick) {
  // Both the watch and Acquire call this; only the first call counts. losses_ is pre-incremented,
  // so the first loss is 1 and 0 stays free to mean "not noted".
  if (stick->loss.lossOrder != 0) return;
  stick->loss.lossOrder = ++losses_;
  // Any device with a greater instance than this arrived after the loss, which is the test in
  // MatchReturnedSticks.
  stick->loss.newestAtLoss = NewestDevice();
}

int32_t SdlJoystickSet::Returned(const SdlJoystick* stick) const {
  std::vector<LostSdlStick> lost;
  // sticks_.size() means the asked stick is not among the noted lost ones, which gives -1 below.
  size_t mine = sticks_.size();
  bool serials = false;
  for (const SdlJoystick* s : sticks_) {
    if (!s->Lost() || s->loss.lossOrder == 0) continue;
    if (s == stick) mine = lost.size();
    lost.push_back(s->loss);
    // Devices are opened to read serials only when some lost stick has a serial to compare.
    serials = serials || !s->loss.identity.serial.empty();
  }
  if (mine == sticks_.size()) return -1;
  std::vector<PresentSdlDevice> devices;
  for (int32_t i = 0; i < SDL_NumJoysticks(); ++i) {
    PresentSdlDevice device;
    device.device = SDL_JoystickGetDeviceInstanceID(i);
    // Devices already read by a stick of the set are left out, so no two sticks share a device.
    if (Reads(device.device)) continue;
    device.index = i;
    device.identity.guid = SDL_JoystickGetDeviceGUID(i);
    device.identity.path = Text(SDL_JoystickPathForIndex(i));
    // SDL knows a device's serial only once it is open.
    if (serials) {
      if (SDL_Joystick* open = SDL_JoystickOpen(i)) {
        device.identity.serial = Text(SDL_JoystickGetSerial(open));
        SDL_JoystickClose(open);
      }
    }
    devices.push_back(device);
  }
  // match indexes devices, not SDL; it is turned into SDL's device index on return.
  const int match = MatchReturnedSticks(lost, devices)[mine];
  return match < 0 ? -1 : devices[static_cast<size_t>(match)].index;
}

int32_t JoystickAxisOfSdl(int16_t value) {
  // Stretches the positive half so that a stick fully right reads 32768.
  if (value <= 0) return value;
  // For example, 32767 becomes 32768 and 16384 stays 16384 after truncation. Negative values
  // already reach -32768 unchanged.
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
  // Zeroing first leaves missing axes, sliders and buttons at 0; hats are set explicitly below.
  std::memset(state, 0, sizeof *state);
  int32_t* axes[kAxes + kSliders] = {&state->lX,  &state->lY,  &state->lZ,
                                     &state->lRx, &state->lRy, &state->lRz,
                                     &state->rglSlider[0], &state->rglSlider[1]};
  // Axes beyond the eighth are dropped.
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
  // The division truncates, so 1500 µs becomes 1 ms and anything under 1000 µs becomes 0.
  constant.length = force.durationMicroseconds / 1000;
  const int32_t magnitude = std::clamp(force.magnitude, -kFullForce, kFullForce);
  // For example, magnitude 5000 gives 16383, and -20000 is clamped to -10000, giving -32767.
  constant.level = static_cast<Sint16>(magnitude * 32767 / kFullForce);
  return effect;
}

SdlJoystick* SdlJoystick::Open(int32_t index, SdlJoystickSet* set) {
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (!joystick) return nullptr;
  SdlJoystick* device = new (std::nothrow) SdlJoystick(joystick, index, set);
  // If allocation fails, the SDL handle is closed so it is not left open.
  if (!device) SDL_JoystickClose(joystick);
  return device;
}

SdlJoystick::SdlJoystick(SDL_Joystick* joystick, int32_t index, SdlJoystickSet* set)
    : joystick_(joystick), haptic_(OpenHaptic(joystick)), set_(set) {
  loss.identity = IdentityOf(joystick);
  // place is the index at first open and is never updated by Take; the last matching pass falls
  // back on it.
  loss.place = index;
  const char* name = SDL_JoystickName(joystick);
  name_ = name ? name : "";
  if (set_) set_->Add(this);
}

SdlJoystick::~SdlJoystick() {
  // Leaving the set before closing keeps the removal watch from seeing a stick whose handle is
  // closed.
  if (set_) set_->Remove(this);
  Close();
}

void SdlJoystick::Close() {
  // Closing the haptic device destroys its effects.
  if (haptic_) SDL_HapticClose(haptic_);
  haptic_ = nullptr;
  // The ids died with the haptic device, so they are forgotten rather than destroyed.
  effects_.clear();
  SDL_JoystickClose(joystick_);
}

bool SdlJoystick::Acquire() {
  if (!Lost()) return true;
  // Lost before the devices that came since are taken in.
  if (set_) set_->NoteLost(this);
  SDL_JoystickUpdate();
  // Without a set there is nothing to match against, and a lost stick stays lost.
  const int32_t index = set_ ? set_->Returned(this) : -1;
  return index >= 0 && Take(index);
}

bool SdlJoystick::Take(int32_t index) {
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  // The old handle stays until the new one opens; on failure the loss stays noted and the next
  // Acquire tries again.
  if (!joystick) return false;
  Close();
  joystick_ = joystick;
  haptic_ = OpenHaptic(joystick);
  loss.identity = IdentityOf(joystick);
  // Clearing lossOrder marks the stick as no longer lost, so a later removal is noted afresh.
  loss.lossOrder = 0;
  return true;
}

bool SdlJoystick::Poll() {
  // A detached stick is not updated; false leaves the caller to Acquire again.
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
  // Only constant effects count as force feedback, since those are the only effects
  // PlayConstantForce makes.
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
  // The id is kept so that ResetForces destroys it, even if running it fails below.
  effects_.push_back(id);
  if (SDL_HapticQuery(haptic_) & SDL_HAPTIC_GAIN) {
    // Gain 0..10000 becomes SDL's 0..100; for example, 7550 gives 75, and anything above 10000
    // gives 100.
    SDL_HapticSetGain(haptic_, static_cast<int>(std::min<uint32_t>(force.gain, kFullForce) / 100));
  }
  return SDL_HapticRunEffect(haptic_, id, iterations) == 0;
}

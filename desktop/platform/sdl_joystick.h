#pragma once
// SdlJoystick: a joystick on SDL's joystick API, with force feedback through
// SDL's haptic API. A stick that was lost (unplugged, or a wireless pad gone
// to sleep) is opened again when it comes back. The conversions from SDL's
// values to the engine's JoystickState and from a ConstantForce to SDL's
// effect are free functions, so they can be checked without a stick.

#include <SDL2/SDL_haptic.h>
#include <SDL2/SDL_joystick.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/platform/joystick_device.h"

// An SDL axis (-32768..32767) on the engine's range -32768..32768.
int32_t JoystickAxisOfSdl(int16_t value);
// An SDL hat position in hundredths of a degree clockwise from up;
// kHatCentred when centred.
uint32_t HatAngleOfSdl(uint8_t hat);

// What SDL reports of a stick at one moment.
struct SdlJoystickSample {
  std::vector<int16_t> axes;
  std::vector<uint8_t> hats;
  std::vector<uint8_t> buttons;  // non-zero = pressed
};
// Axes 0-5 become lX..lRz, axes 6 and 7 the sliders; hats 0-3 and buttons
// 0-31 are taken; hats without a stick hat are centred.
void FillJoystickState(const SdlJoystickSample& sample, JoystickState* state);

// The SDL effect of a constant force: level 32767 at magnitude 10000, the
// direction in Cartesian components, the duration in milliseconds.
SDL_HapticEffect SdlConstantForceEffect(const ConstantForce& force);

// What a lost stick and a device SDL has now are known by, for telling
// which device is which stick come back. Serial and path are empty where
// SDL does not know them.
struct SdlStickIdentity {
  SDL_JoystickGUID guid{};  // the kind of stick
  std::string serial;
  std::string path;
};
struct LostSdlStick {
  SdlStickIdentity identity;
  uint64_t lossOrder = 0;        // 1 for the first stick lost, and so on
  SDL_JoystickID newestAtLoss = -1;  // devices up to this one were there before the loss
  int32_t place = 0;             // SDL's index when first opened
};
struct PresentSdlDevice {
  SdlStickIdentity identity;
  SDL_JoystickID device = -1;  // SDL's instance, numbered as devices come
  int32_t index = 0;           // SDL's device index now
};
// For each lost stick, the entry of devices it comes back as; -1 for none.
// Only a device that came after the stick was lost can be it. A device with
// a stick's serial is that stick, one with another serial is not; failing a
// serial, one with its path is. The others go kind by kind: the first stick
// lost takes the first device of its kind back, and so on. A stick none of
// whose kind came back takes the device now at its first index, of
// whatever kind.
std::vector<int> MatchReturnedSticks(const std::vector<LostSdlStick>& lost,
                                     const std::vector<PresentSdlDevice>& devices);

class SdlJoystick;

// The sticks of one platform that are open: a lost stick opened again never
// takes a device another of them reads. It notes the order in which they
// are lost, as SDL reports their removal. It outlives its sticks.
class SdlJoystickSet {
 public:
  ~SdlJoystickSet();
  void Add(SdlJoystick* stick);
  void Remove(const SdlJoystick* stick);
  bool Reads(SDL_JoystickID device) const;
  // Notes stick as lost now, unless its loss was noted already.
  void NoteLost(SdlJoystick* stick);
  // SDL's index of the device the lost stick comes back as; -1 for none.
  int32_t Returned(const SdlJoystick* stick) const;

 private:
  static int WatchRemovals(void* self, union SDL_Event* event);

  std::vector<SdlJoystick*> sticks_;
  uint64_t losses_ = 0;
  bool watching_ = false;
};

class SdlJoystick : public JoystickDevice {
 public:
  // The stick at SDL's device index; null when it cannot be opened.
  static SdlJoystick* Open(int32_t index, SdlJoystickSet* set);
  ~SdlJoystick() override;
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  const char* InstanceName() const override { return name_.c_str(); }
  const char* ProductName() const override { return name_.c_str(); }
  // A lost stick is opened again once SDL has it back (MatchReturnedSticks).
  bool Acquire() override;
  bool Poll() override;
  bool GetState(JoystickState* state) override;
  bool HasForceFeedback() override;
  void ResetForces() override;
  bool PlayConstantForce(const ConstantForce& force, uint32_t iterations) override;
  SDL_JoystickID Device() const { return SDL_JoystickInstanceID(joystick_); }
  bool Lost() const { return SDL_JoystickGetAttached(joystick_) != SDL_TRUE; }
  // As the set matches it; lossOrder 0 while its loss is not noted.
  LostSdlStick loss;

 private:
  SdlJoystick(SDL_Joystick* joystick, int32_t index, SdlJoystickSet* set);
  // Takes the device of SDL's index in place of the lost one; false when it
  // cannot be opened.
  bool Take(int32_t index);
  void Close();

  SDL_Joystick* joystick_;
  SDL_Haptic* haptic_ = nullptr;
  SdlJoystickSet* set_;
  std::string name_;
  std::vector<int> effects_;  // effects made since the last reset
};

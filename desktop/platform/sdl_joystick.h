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

class SdlJoystick;

// The sticks of one platform that are open: a lost stick opened again never
// takes a device another of them reads. It outlives its sticks.
class SdlJoystickSet {
 public:
  void Add(const SdlJoystick* stick) { sticks_.push_back(stick); }
  void Remove(const SdlJoystick* stick);
  bool Reads(SDL_JoystickID device) const;

 private:
  std::vector<const SdlJoystick*> sticks_;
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
  // A lost stick is opened again once SDL has it back: a device that came
  // after this one was opened, of the same GUID where there is one, else
  // the one now at the index this one was first opened at.
  bool Acquire() override;
  bool Poll() override;
  bool GetState(JoystickState* state) override;
  bool HasForceFeedback() override;
  void ResetForces() override;
  bool PlayConstantForce(const ConstantForce& force, uint32_t iterations) override;
  SDL_JoystickID Device() const { return SDL_JoystickInstanceID(joystick_); }

 private:
  SdlJoystick(SDL_Joystick* joystick, int32_t index, SdlJoystickSet* set);
  // Takes the device of SDL's index in place of the lost one; false when it
  // cannot be opened.
  bool Take(int32_t index);
  // SDL's index of the device this lost stick comes back as; -1 for none.
  int32_t Returned() const;
  void Close();

  SDL_Joystick* joystick_;
  SDL_Haptic* haptic_ = nullptr;
  SDL_JoystickGUID guid_;
  int32_t place_;                // SDL's index when first opened
  SDL_JoystickID newestAtOpen_;  // the newest device there when opened
  SdlJoystickSet* set_;
  std::string name_;
  std::vector<int> effects_;  // effects made since the last reset
};

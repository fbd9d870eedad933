#pragma once
// The input devices of the offscreen platform: a mouse and joysticks that
// tests move by hand, and the US keyboard layout. Every device reads its
// state from a record the platform owns and the test writes.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/platform/joystick_device.h"
#include "desktop/platform/mouse_device.h"

// The test's hand on the mouse. Movement and wheel gather until the next
// read of the device takes them.
struct ScriptedMouse {
  bool present = true;        // the platform offers a mouse device
  bool acquireFails = false;
  bool lost = false;          // reads fail until the device is acquired again
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t wheel = 0;
  uint8_t buttons[4] = {};
  // What the program did with the device.
  int32_t level = 0;
  bool acquired = false;
  int32_t acquireCount = 0;
};

class OffscreenMouse : public MouseDevice {
 public:
  explicit OffscreenMouse(ScriptedMouse& hand) : hand_(hand) {}
  ~OffscreenMouse() override { hand_.acquired = false; }

  bool SetCooperativeLevel(PlatformWindow* window, int32_t level) override;
  bool Acquire() override;
  void Unacquire() override { hand_.acquired = false; }
  bool GetState(MouseDeviceState* state) override;

 private:
  ScriptedMouse& hand_;
};

// One scripted joystick.
struct ScriptedJoystick {
  ScriptedJoystick();

  std::string instanceName = "Test stick";
  std::string productName = "Test stick";
  bool opens = true;           // the device can be opened
  bool pollFails = false;      // the next poll fails (the device was lost)
  bool forceFeedback = false;
  JoystickState state;         // hats centred at the start
  // What the program did with the device.
  int32_t acquireCount = 0;
  int32_t pollCount = 0;
  int32_t resetCount = 0;
  struct Played {
    ConstantForce force;
    uint32_t iterations;
  };
  std::vector<Played> played;
};

class OffscreenJoystick : public JoystickDevice {
 public:
  explicit OffscreenJoystick(ScriptedJoystick& hand) : hand_(hand) {}

  const char* InstanceName() const override { return hand_.instanceName.c_str(); }
  const char* ProductName() const override { return hand_.productName.c_str(); }
  bool Acquire() override;
  bool Poll() override;
  bool GetState(JoystickState* state) override;
  bool HasForceFeedback() override { return hand_.forceFeedback; }
  void ResetForces() override { ++hand_.resetCount; }
  bool PlayConstantForce(const ConstantForce& force, uint32_t iterations) override;

 private:
  ScriptedJoystick& hand_;
};

// The characters of the US layout by engine scan code, Shift not applied.
void FillUsKeyCharacters(uint8_t characters[256]);

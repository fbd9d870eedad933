#pragma once
// JoystickDevice: one attached joystick, read as a JoystickState, with its
// force feedback.

#include <cstdint>

#include "desktop/joystick_state.h"

// A constant force: magnitude 0..10000, a direction as the two axis
// components in -32767..32767, a gain 0..10000 and a duration.
struct ConstantForce {
  int32_t magnitude = 0;
  int32_t directionX = 0;
  int32_t directionY = 0;
  uint32_t durationMicroseconds = 0;
  uint32_t gain = 10000;
};

class JoystickDevice {
 public:
  virtual ~JoystickDevice() = default;

  virtual const char* InstanceName() const = 0;
  virtual const char* ProductName() const = 0;

  virtual bool Acquire() = 0;
  // Refreshes the sample; false when the device was lost.
  virtual bool Poll() = 0;
  // The last polled sample; false when there is none to give.
  virtual bool GetState(JoystickState* state) = 0;

  virtual bool HasForceFeedback() = 0;
  // Stops every effect and drops them from the device.
  virtual void ResetForces() = 0;
  // Starts a new constant-force effect, played iterations times; false when
  // the device refused it.
  virtual bool PlayConstantForce(const ConstantForce& force, uint32_t iterations) = 0;
};

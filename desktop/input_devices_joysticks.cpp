// The joysticks of the input object: enumeration, reading and force
// feedback.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/basic_number.h"
#include "desktop/input_devices.h"
#include "desktop/platform/desktop_platform.h"

namespace {

// Used both as the full magnitude and as the gain.
constexpr int32_t kFullForce = 10000;
constexpr double kDirectionScale = 32767.0;

}  // namespace

bool InputDevices::AddJoystickDevice(int32_t index, JoystickEnumContext* context) {
  JoystickDevice* device = context->directInput->CreateJoystickDevice(index);
  // An index whose device cannot be made is skipped, and the enumeration goes on.
  if (!device) return true;
  if (context->count >= kMaxJoysticks) {
    delete device;
    return false;
  }
  device->Acquire();
  // The text is "instance name, product name", cut to 521 characters plus the terminator.
  std::snprintf(context->names[context->count], kJoystickNameSize, "%s, %s",
                device->InstanceName(), device->ProductName());
  context->devices[context->count] = device;
  ++context->count;
  return true;
}

void InputDevices::EnumerateJoysticks() {
  JoystickEnumContext context;
  context.directInput = directInput;
  context.window = window;
  // This uses directInput without a check; OpenInputDevices calls it only after finding
  // directInput non-null.
  const int32_t attached = directInput->CountJoysticks();
  for (int32_t i = 0; i < attached; ++i) {
    if (!AddJoystickDevice(i, &context)) break;
  }
  joystickCount = context.count;
  // All 10 slots are copied, so slots after count stay null.
  std::copy(std::begin(context.devices), std::end(context.devices), joysticks);
  std::memcpy(joystickNames, context.names, sizeof joystickNames);
}

bool InputDevices::ReadJoystick(int32_t n, JoystickState* state) {
  std::memset(state, 0, sizeof *state);
  if (n >= 0 && n < kMaxJoysticks && joysticks[n]) {
    JoystickDevice& device = *joysticks[n];
    // One failed poll leads to one acquire and one more poll. The state is read whatever the
    // second poll returns.
    if (!device.Poll()) {
      device.Acquire();
      device.Poll();
    }
    device.GetState(state);
    return true;
  }
  // Sticks 0 and 1 had a second service to ask; it has nothing either, and
  // says so with an empty sample.
  return n == 0 || n == 1;
}

void InputDevices::PlayForceFeedback(int32_t n, uint32_t iterations, double duration, double x,
                                     double y) {
  if (n < 0 || n >= kMaxJoysticks || !joysticks[n]) return;
  JoystickDevice& device = *joysticks[n];
  device.Acquire();
  // The device is acquired before it is asked about force feedback.
  if (!device.HasForceFeedback()) return;
  device.ResetForces();
  x = std::clamp(x, -1.0, 1.0);
  y = std::clamp(y, -1.0, 1.0);
  ConstantForce force;
  // Example: x = 1 and y = 1 give 2 × 5000 = 10000; x = 1 and y = 0 give 5000. A duration of 250
  // ms becomes 250000 µs, and a direction of 0.5 becomes 16383.
  force.magnitude = ToInt32((x * x + y * y) * kFullForce * 0.5);
  force.durationMicroseconds = static_cast<uint32_t>(ToInt32(duration * 1000.0));
  force.directionX = ToInt32(x * kDirectionScale);
  force.directionY = ToInt32(y * kDirectionScale);
  force.gain = kFullForce;
  device.PlayConstantForce(force, iterations);
}

const char* InputDevices::GetJoystickName(int32_t n) const {
  // Both the count and the array size are checked before indexing.
  if (n < 0 || n >= joystickCount || n >= kMaxJoysticks) return "";
  return joystickNames[n];
}

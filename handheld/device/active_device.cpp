/*
 * Picks the device the handheld code uses: the one given to UseDevice, else a default model built
 * from the environment. Its clock feeds the time functions.
 */
#include "handheld/device/device_model.h"

namespace {

HandheldDevice* installed = nullptr;

HandheldDevice& DefaultDevice() {
  // Made on first use and kept to the end of the process.
  static DeviceModel* model = DeviceModel::FromEnvironment().release();
  return *model;
}

}  // namespace

HandheldDevice& ActiveDevice() { return installed ? *installed : DefaultDevice(); }

// Passing null returns to the default model.
void UseDevice(HandheldDevice* device) { installed = device; }

timeval DeviceTimeOfDay() {
  const int64_t us = ActiveDevice().Clock().Microseconds();
  timeval now{};
  // Example: 3500000 microseconds gives 3 seconds and 500000 microseconds.
  now.tv_sec = static_cast<time_t>(us / 1000000);
  now.tv_usec = static_cast<suseconds_t>(us % 1000000);
  return now;
}

std::time_t DeviceTime() {
  return static_cast<std::time_t>(ActiveDevice().Clock().Microseconds() / 1000000);
}

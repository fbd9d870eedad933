#include "handheld/handheld_renderer.h"

#include "core/engine_settings.h"
#include "handheld/device/handheld_device.h"

namespace {

// The renderer's own clock for what the shared code times with it: the
// device clock in microseconds since the epoch.
class DeviceEngineClock : public EngineClock {
 public:
  uint64_t CounterFrequency() override { return 1000000; }
  uint64_t ReadCounter() override {
    const int64_t us = ActiveDevice().Clock().Microseconds();
    return us > 0 ? static_cast<uint64_t>(us) : 0;
  }
  uint32_t ReadMilliseconds() override { return ActiveDevice().Ticks(); }
  void Sleep(uint32_t milliseconds) override {
    ActiveDevice().Clock().Sleep(uint64_t{milliseconds} * 1000);
  }
  void Spin(double remainingMs) override { ActiveDevice().Clock().Spin(remainingMs); }
};

DeviceEngineClock deviceEngineClock;

}  // namespace

HandheldRenderer::HandheldRenderer() : ZezaROZaderozi(deviceEngineClock) {
  const timeval now = DeviceTimeOfDay();
  clockOrigin.seconds = static_cast<int64_t>(now.tv_sec);
  clockOrigin.microseconds = static_cast<int32_t>(now.tv_usec);
}

double HandheldRenderer::ReadFrameClock() const {
  const timeval now = DeviceTimeOfDay();
  return static_cast<double>(static_cast<int64_t>(now.tv_sec) - clockOrigin.seconds) * 1000.0 +
         static_cast<double>(static_cast<int32_t>(now.tv_usec) - clockOrigin.microseconds) / 1000.0;
}

HandheldRenderer* ActiveHandheldRenderer() {
  // The handheld program makes no other kind of renderer.
  return static_cast<HandheldRenderer*>(engineSettings.renderer);
}

#pragma once
// SdlMouse: the mouse device on SDL. Exclusive (level 5) and acquired, it
// holds SDL's relative mouse mode: the pointer is captured and hidden and
// only movement counts. The wheel is gathered as SDL takes its events in,
// so no event is taken from the window's message pump.

#include <atomic>
#include <cstdint>

#include "desktop/platform/mouse_device.h"

union SDL_Event;

class SdlMouse : public MouseDevice {
 public:
  SdlMouse();
  ~SdlMouse() override;
  SdlMouse(const SdlMouse&) = delete;
  SdlMouse& operator=(const SdlMouse&) = delete;

  bool SetCooperativeLevel(PlatformWindow* window, int32_t level) override;
  bool Acquire() override;
  void Unacquire() override;
  bool GetState(MouseDeviceState* state) override;

 private:
  static int WatchEvent(void* self, SDL_Event* event);

  int32_t level_ = kMouseShared;
  bool acquired_ = false;
  std::atomic<int32_t> wheel_{0};
};

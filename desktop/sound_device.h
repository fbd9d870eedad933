#pragma once
// SoundDevice: the engine's sound device, opened on the main window at
// start-up and closed at shutdown.

#include <cstdint>

class PlatformWindow;

class SoundDevice {
 public:
  SoundDevice() = default;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // 1 on success.
  int32_t OpenSoundDevice(PlatformWindow* window);
  void SetSoundCooperativeLevel(PlatformWindow* window);
  void CloseSoundDevice();

  bool opened = false;
  PlatformWindow* window = nullptr;
};

#include "desktop/sound_device.h"

// Mixing and output arrive with the sound effects; the device only records
// the window it belongs to.

int32_t SoundDevice::OpenSoundDevice(PlatformWindow* w) {
  opened = true;
  window = w;
  return 1;
}

void SoundDevice::SetSoundCooperativeLevel(PlatformWindow* w) {
  if (opened) window = w;
}

void SoundDevice::CloseSoundDevice() {
  opened = false;
  window = nullptr;
}

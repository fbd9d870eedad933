#pragma once
// SoundDevice: the engine's sound device. It owns the platform layer's
// AudioDevice, on which every sound slot makes its buffers.

#include <cstdint>
#include <memory>

#include "desktop/audio/audio_format.h"

class AudioDevice;
class AudioOutput;
class PlatformWindow;

class SoundDevice {
 public:
  AudioDevice* device = nullptr;  // null until opened and after closing
  SoundCaps caps{};

  // Sound goes to the machine's audio device.
  SoundDevice();
  // Sound goes to output (not owned), as in tests.
  explicit SoundDevice(AudioOutput* output);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // 1 on success; 0 when the device cannot be created or its level set; the
  // failing (negative) code when the primary buffer cannot be made or
  // formatted. Only a failed creation leaves the device closed.
  int32_t OpenSoundDevice(PlatformWindow* window);
  void SetSoundCooperativeLevel(PlatformWindow* window);
  void CloseSoundDevice();

 private:
  std::unique_ptr<AudioOutput> ownedOutput_;
  AudioOutput* output_;
};

// The format the device asks its output to mix in.
WaveFormat PrimaryBufferFormat();

#include "desktop/sound_device.h"

#include "desktop/audio/audio_buffer.h"
#include "desktop/audio/audio_device.h"
#include "desktop/audio/sdl_audio_output.h"

WaveFormat PrimaryBufferFormat() {
  WaveFormat format;
  format.formatTag = kWaveFormatPcm;
  format.channels = 2;
  format.samplesPerSecond = 22050;
  format.averageBytesPerSecond = 88200;
  format.blockAlign = 4;
  format.bitsPerSample = 16;
  return format;
}

SoundDevice::SoundDevice()
    : ownedOutput_(std::make_unique<SdlAudioOutput>()), output_(ownedOutput_.get()) {}

SoundDevice::SoundDevice(AudioOutput* output) : output_(output) {}

SoundDevice::~SoundDevice() { CloseSoundDevice(); }

int32_t SoundDevice::OpenSoundDevice(PlatformWindow* window) {
  CloseSoundDevice();
  if (CreateAudioDevice(output_, &device) != kAudioOk) return 0;
  if (device->SetCooperativeLevel(window, kLevelPriority) != kAudioOk) return 0;

  SoundBufferDescription description;
  description.flags = kBufferPrimary;
  AudioBuffer* primary = nullptr;
  int32_t result = device->CreateSoundBuffer(description, &primary);
  if (result != kAudioOk) return result;
  const WaveFormat format = PrimaryBufferFormat();
  result = primary->SetFormat(&format);
  primary->Release();
  if (result != kAudioOk) return result;

  caps.size = sizeof(SoundCaps);
  device->GetCaps(&caps);
  return 1;
}

void SoundDevice::SetSoundCooperativeLevel(PlatformWindow* window) {
  if (device) device->SetCooperativeLevel(window, kLevelPriority);
}

void SoundDevice::CloseSoundDevice() {
  if (device) device->Release();
  device = nullptr;
}

#pragma once
// AudioDevice: the sound device of the platform layer. It creates sound
// buffers, mixes the playing ones through an AudioMixer and hands the mix to
// an AudioOutput. Results are kAudioOk or a negative code (audio_format.h).

#include <cstdint>
#include <memory>

#include "desktop/audio/audio_format.h"

class AudioBuffer;
class AudioMixer;
class AudioOutput;
class PlatformWindow;

class AudioDevice {
 public:
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  int32_t SetCooperativeLevel(PlatformWindow* window, int32_t level);
  // A primary buffer (flags kBufferPrimary, no bytes, no format) or a
  // secondary buffer holding bufferBytes of silence in the given format.
  int32_t CreateSoundBuffer(const SoundBufferDescription& description, AudioBuffer** buffer);
  // A new buffer sharing the original's samples, stopped at the start.
  int32_t DuplicateSoundBuffer(AudioBuffer* original, AudioBuffer** duplicate);
  int32_t GetCaps(SoundCaps* caps);
  int32_t CooperativeLevel() const { return level_; }
  // The rate the mix is made at; a buffer at this rate is not resampled.
  uint32_t OutputRate();
  PlatformWindow* CooperativeWindow() const { return window_; }
  // Stops the output and frees the device. Buffers still held keep their
  // samples but are no longer heard.
  void Release();

 private:
  friend int32_t CreateAudioDevice(AudioOutput* output, AudioDevice** device);

  AudioDevice(AudioOutput* output, std::shared_ptr<AudioMixer> mixer);
  ~AudioDevice();

  AudioOutput* output_;
  PlatformWindow* window_ = nullptr;
  std::shared_ptr<AudioMixer> mixer_;
  int32_t level_ = 0;
};

// Opens a device on output (not owned; it must outlive the device).
int32_t CreateAudioDevice(AudioOutput* output, AudioDevice** device);

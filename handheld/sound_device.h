#pragma once
// SoundDevice on the handheld: the audio device as SDL_mixer opens it
// (44100 Hz, signed 16-bit little-endian stereo, chunks of 256 samples).
// The mixer mixes on SDL's audio thread; the engine calls it from the main
// thread only.

#include <cstdint>

class SoundDevice {
 public:
  SoundDevice() = default;
  ~SoundDevice() { CloseSoundDevice(); }
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // 0, every channel at full volume and the music at half; -1 when the
  // device cannot be opened (sounds then never load).
  int32_t OpenSoundDevice();
  void CloseSoundDevice();
  bool IsOpen() const { return opened_; }

 private:
  bool opened_ = false;
};

#pragma once
// SdlAudioOutput: the mixer's sound on the machine's audio device. SDL_mixer
// owns the device and mixes the music; this output hooks in after it and
// adds the effects to every block SDL_mixer has mixed.

#include "desktop/audio/audio_output.h"

class SdlAudioOutput : public AudioOutput {
 public:
  ~SdlAudioOutput() override { Stop(); }

  bool Start(AudioMixer* mixer) override;
  void Stop() override;

 private:
  AudioMixer* mixer_ = nullptr;
};

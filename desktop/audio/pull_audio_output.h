#pragma once
// PullAudioOutput: the test back end. Nothing runs by itself: the test pulls
// the mixed sound and so measures gain, pan and the end of playback exactly.

#include <cstdint>
#include <vector>

#include "desktop/audio/audio_output.h"

class PullAudioOutput : public AudioOutput {
 public:
  explicit PullAudioOutput(uint32_t rate = 44100) : rate_(rate) {}

  bool Start(AudioMixer* mixer) override;
  void Stop() override { mixer_ = nullptr; }

  // Refuses the next Start, as a machine without sound would.
  void SetUnavailable(bool unavailable) { unavailable_ = unavailable; }

  bool Running() const { return mixer_ != nullptr; }
  uint32_t Rate() const { return rate_; }

  // The next frames of output, interleaved left and right; silence when not
  // running.
  std::vector<int16_t> Pull(uint32_t frames);

 private:
  AudioMixer* mixer_ = nullptr;
  uint32_t rate_;
  bool unavailable_ = false;
};

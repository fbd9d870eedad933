#include "desktop/audio/pull_audio_output.h"

#include "desktop/audio/audio_mixer.h"

// Start gives the mixer this output's rate, and each Pull mixes into fresh silence, so a pull
// after Stop stays silent.
bool PullAudioOutput::Start(AudioMixer* mixer) {
  if (unavailable_) return false;
  mixer->SetOutputRate(rate_);
  mixer_ = mixer;
  return true;
}

std::vector<int16_t> PullAudioOutput::Pull(uint32_t frames) {
  std::vector<int16_t> out(size_t{frames} * 2, 0);
  if (mixer_) mixer_->MixInto(out.data(), frames);
  return out;
}

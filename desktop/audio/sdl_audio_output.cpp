#include "desktop/audio/sdl_audio_output.h"

#include <SDL_mixer.h>

#include "desktop/audio/audio_mixer.h"
#include "desktop/audio/sdl_audio_session.h"

namespace {

// Runs on SDL's audio thread with the device's 16-bit stereo block.
void MixEffects(void* mixer, Uint8* stream, int length) {
  const auto frames = static_cast<uint32_t>(length) / 4;
  static_cast<AudioMixer*>(mixer)->MixInto(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace

bool SdlAudioOutput::Start(AudioMixer* mixer) {
  if (mixer_) Stop();
  int32_t rate = 0;
  if (!OpenAudioSession(&rate)) return false;
  mixer->SetOutputRate(static_cast<uint32_t>(rate));
  mixer_ = mixer;
  Mix_SetPostMix(MixEffects, mixer);
  return true;
}

void SdlAudioOutput::Stop() {
  if (!mixer_) return;
  // Returns once the audio thread has left the hook.
  Mix_SetPostMix(nullptr, nullptr);
  mixer_ = nullptr;
  CloseAudioSession();
}

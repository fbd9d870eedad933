#include "tests/audio/support/synthesized_length.h"

#include <fluidsynth.h>

#include <filesystem>

namespace {

// The lowest rate it takes: the length is the same at any.
constexpr double kRate = 8000.0;
constexpr int kChunkFrames = 256;
// Far past every test piece; a guard only.
constexpr int64_t kMostFrames = static_cast<int64_t>(kRate) * 60;
// Debian's General MIDI sound font, where it is installed.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// One synthesizer with the sound font, loaded once: loading it takes the
// most time.
fluid_synth_t* Synthesizer() {
  static fluid_synth_t* synth = [] {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* made = new_fluid_synth(settings);
    if (std::filesystem::exists(kSoundFont)) fluid_synth_sfload(made, kSoundFont, 1);
    return made;
  }();
  return synth;
}

// Frames rendered while the player plays the piece `rounds` times.
int64_t RenderedFrames(const std::vector<uint8_t>& midiFile, int rounds) {
  fluid_synth_t* synth = Synthesizer();
  fluid_synth_system_reset(synth);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add_mem(player, midiFile.data(), midiFile.size());
  fluid_player_set_loop(player, rounds);
  fluid_player_play(player);
  std::vector<int16_t> chunk(2 * kChunkFrames);
  int64_t frames = 0;
  while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < kMostFrames) {
    fluid_synth_write_s16(synth, kChunkFrames, chunk.data(), 0, 2, chunk.data(), 1, 2);
    frames += kChunkFrames;
  }
  delete_fluid_player(player);
  return frames;
}

}  // namespace

double SynthesizedRoundSeconds(const std::vector<uint8_t>& midiFile) {
  return static_cast<double>(RenderedFrames(midiFile, 3) - RenderedFrames(midiFile, 1)) / 2.0 / kRate;
}

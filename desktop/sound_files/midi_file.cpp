#include "desktop/sound_files/midi_file.h"

#include <fluidsynth.h>

#include <memory>
#include <new>

#include "desktop/sound_files/sound_data.h"

namespace {

constexpr int64_t kHeaderBytes = 14;
// One block of the synthesizer: its player reads the file and plays the
// events of tick 0 in its first.
constexpr int kBlockFrames = 64;

struct SettingsDeleter {
  void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct PlayerDeleter {
  void operator()(fluid_player_t* player) const { delete_fluid_player(player); }
};

// The player's reading of the file, played once, as far as its first
// block: the mixer's own reading, for the same library does it.
const char* PlayerFault(const uint8_t* bytes, size_t size) {
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  if (!settings) return "no memory to read it";
  // Nothing is heard: the fewest voices, no effects, and the player timed
  // by the samples written, as the mixers have it.
  fluid_settings_setint(settings.get(), "synth.polyphony", 1);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth) return "no memory to read it";
  std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(synth.get()));
  if (!player || fluid_player_add_mem(player.get(), bytes, size) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK) {
    return "no memory to read it";
  }
  int16_t block[kBlockFrames * 2];
  if (fluid_synth_write_s16(synth.get(), kBlockFrames, block, 0, 2, block, 1, 2) != FLUID_OK) {
    return kBadMidiFile;
  }
  // A file it cannot read ends the play at once.
  if (fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING) return kBadMidiFile;
  // Its tracks all end at their last kept event; in a loop the player
  // starts again there, in the same block when that is tick 0.
  const bool time = fluid_player_get_total_ticks(player.get()) > 0;
  fluid_player_stop(player.get());
  return time ? nullptr : kNoSamples;
}

}  // namespace

const char* ReadMidiFile(SystemFile* file) {
  const int64_t length = FileLength(file);
  if (length < kHeaderBytes || length > UINT32_MAX) return kBadMidiFile;
  const auto size = static_cast<uint32_t>(length);
  // The mixer reads it whole next.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) return "no memory to read it";
  if (!SeekFile(file, 0, SeekFrom::kStart) || ReadFromFile(file, bytes.get(), size) != size) {
    return kBadMidiFile;
  }
  return PlayerFault(bytes.get(), size);
}

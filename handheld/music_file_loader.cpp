#include "handheld/music_file_loader.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "core/system_files.h"
#include "handheld/mixer_file_check.h"
#include "handheld/plain_wave_rw.h"
#include "handheld/system/handheld_files.h"

namespace {

Mix_MusicType MixerTypeOf(SoundFileKind kind) {
  switch (kind) {
    case SoundFileKind::kOgg:
      return MUS_OGG;
    case SoundFileKind::kMidi:
      return MUS_MID;
    case SoundFileKind::kMod:
      return MUS_MOD;
    case SoundFileKind::kMp3:
      return MUS_MP3;
    default:
      return MUS_WAV;
  }
}

}  // namespace

Mix_Music* LoadMusicFile(const char* name) {
  SystemFile* file = OpenFileAsNamed(name);
  if (!file) {
    Mix_SetError("%s: cannot be opened", name);
    return nullptr;
  }
  const SoundFileKind kind = SoundFileKindOf(file);
  SoundData data;
  // Said as the mixer's own refusals are.
  if (const char* refusal = SoundFileFault(file, kind, kHandheldMusicLimits, &data)) {
    CloseFile(file);
    Mix_SetError("%s: %s", name, refusal);
    return nullptr;
  }
  if (kind == SoundFileKind::kWave || kind == SoundFileKind::kAiff) {
    SDL_RWops* stream = OpenPlainWaveRw(file, data);
    if (!stream) {
      Mix_SetError("%s: too long to stream, or no memory", name);
      return nullptr;
    }
    return Mix_LoadMUSType_RW(stream, MUS_WAV, 1);
  }
  // The mixer reads the file the engine holds, from its start: the hold
  // lasts while the music plays, so no write changes the bytes under it.
  std::FILE* stream = SeekFile(file, 0, SeekFrom::kStart) ? HandOverStream(file) : nullptr;
  if (!stream) {
    CloseFile(file);
    Mix_SetError("%s: cannot be opened", name);
    return nullptr;
  }
  SDL_RWops* read = SDL_RWFromFP(stream, 1);
  if (!read) {
    std::fclose(stream);
    return nullptr;
  }
  return Mix_LoadMUSType_RW(read, MixerTypeOf(kind), 1);
}

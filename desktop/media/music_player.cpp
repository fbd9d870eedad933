#include "desktop/media/music_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/basic_number.h"
#include "core/system_files.h"
#include "desktop/audio/sdl_audio_session.h"
#include "desktop/media/plain_wave_rw.h"
#include "desktop/sound_files/sound_file_check.h"

namespace {

constexpr int32_t kFailed = 1;
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kPlayWithoutEnd = -1;

Mix_MusicType MixerTypeOf(SoundFileKind kind) {
  switch (kind) {
    case SoundFileKind::kOgg:
      return MUS_OGG;
    case SoundFileKind::kFlac:
      return MUS_FLAC;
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

// The mixer's music of the file: a WAV or AIFF file as the plain stream of
// the samples the engine decodes, another kind in its own bytes as the
// kind its first bytes name, whatever the name says; null for a file the
// mixer may not be handed. The audio session is open.
Mix_Music* LoadMusicFile(const char* fileName) {
  SystemFile* file = OpenFileForSharedReading(fileName);
  if (!file) return nullptr;
  const SoundFileKind kind = SoundFileKindOf(file);
  SoundData data;
  if (SoundFileFault(file, kind, kDesktopMusicLimits, &data)) {
    CloseFile(file);
    return nullptr;
  }
  if (kind == SoundFileKind::kWave || kind == SoundFileKind::kAiff) {
    SDL_RWops* stream = OpenPlainWaveRw(file, data);
    return stream ? Mix_LoadMUSType_RW(stream, MUS_WAV, 1) : nullptr;
  }
  // The mixer reads the file the engine holds, from its start: the hold
  // lasts while the music plays, so no write changes the bytes under it.
  std::FILE* stream = SeekFile(file, 0, SeekFrom::kStart) ? HandOverStream(file) : nullptr;
  if (!stream) {
    CloseFile(file);
    return nullptr;
  }
  SDL_RWops* read = SDL_RWFromFP(stream, SDL_TRUE);
  if (!read) {
    std::fclose(stream);
    return nullptr;
  }
  return Mix_LoadMUSType_RW(read, MixerTypeOf(kind), 1);
}

}  // namespace

MusicPlayer* MusicPlayer::Open(const char* fileName) {
  if (!fileName || !OpenAudioSession(nullptr)) return nullptr;
  Mix_Music* music = LoadMusicFile(fileName);
  MusicPlayer* player = music ? new (std::nothrow) MusicPlayer(music) : nullptr;
  if (player) return player;
  if (music) Mix_FreeMusic(music);
  CloseAudioSession();
  return nullptr;
}

MusicPlayer::~MusicPlayer() {
  // Freeing a piece that plays halts it first.
  Mix_FreeMusic(music_);
  CloseAudioSession();
}

int32_t MusicPlayer::MixerVolume(int32_t level) {
  const int64_t scaled = int64_t{level} * MIX_MAX_VOLUME / 1000;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, 0, MIX_MAX_VOLUME));
}

void MusicPlayer::CheckEnded() {
  if (state_ == State::kPlaying && !Mix_PlayingMusic()) {
    state_ = State::kStopped;
    position_ = GetLength();
  }
}

int32_t MusicPlayer::Play() { return Start(kPlayOnce); }

int32_t MusicPlayer::PlayRepeating() { return Start(kPlayWithoutEnd); }

int32_t MusicPlayer::Start(int32_t plays) {
  CheckEnded();
  if (state_ == State::kPlaying) return 0;
  if (state_ == State::kPaused) {
    playStartTicks_ = SDL_GetTicks64() - static_cast<uint64_t>(position_);
    Mix_ResumeMusic();
    state_ = State::kPlaying;
    return 0;
  }
  // A stopped piece stands at its start or, having played out, at its end,
  // where only a repeating play goes on: from the start.
  if (position_ > 0 && plays == kPlayOnce) return 0;
  Mix_VolumeMusic(MixerVolume(volume_));
  if (Mix_PlayMusic(music_, plays) != 0) return kFailed;
  position_ = 0;
  playStartTicks_ = SDL_GetTicks64();
  state_ = State::kPlaying;
  return 0;
}

int32_t MusicPlayer::SeekToStart() {
  if (state_ != State::kStopped) Mix_HaltMusic();
  state_ = State::kStopped;
  position_ = 0;
  return 0;
}

int32_t MusicPlayer::Stop() {
  CheckEnded();
  if (state_ != State::kPlaying) return 0;
  position_ = GetPosition();
  Mix_PauseMusic();
  state_ = State::kPaused;
  return 0;
}

int32_t MusicPlayer::GetLength() {
  const double seconds = Mix_MusicDuration(music_);
  return seconds > 0.0 ? ToInt32(seconds * 1000.0) : 0;
}

int32_t MusicPlayer::GetPosition() {
  CheckEnded();
  if (state_ != State::kPlaying) return position_;
  const double seconds = Mix_GetMusicPosition(music_);
  if (seconds >= 0.0) return ToInt32(seconds * 1000.0);
  // Kinds of music that cannot tell their position: the time since play.
  const uint64_t elapsed = SDL_GetTicks64() - playStartTicks_;
  return static_cast<int32_t>(std::min<uint64_t>(elapsed, INT32_MAX));
}

int32_t MusicPlayer::SetVolume(int32_t level) {
  volume_ = level;
  if (state_ != State::kStopped) Mix_VolumeMusic(MixerVolume(level));
  return 0;
}

int32_t MusicPlayer::GetSource(MediaRect* rect) {
  if (rect) *rect = MediaRect{};
  return kFailed;
}

int32_t MusicPlayer::PutDestination(const MediaRect&) { return kFailed; }

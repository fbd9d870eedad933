#pragma once
// MusicPlayer: the hidden media window music plays in, on SDL_mixer's music
// stream. It plays a piece once, or repeats it without end: then the mixer
// starts it again at its end by itself, with no length needed to know
// where that is.

#include <cstdint>

#include "desktop/media/media_window.h"

typedef struct _Mix_Music Mix_Music;

class MusicPlayer : public MediaWindow {
 public:
  // Null when the audio device or the file cannot be opened.
  static MusicPlayer* Open(const char* fileName);
  ~MusicPlayer() override;

  int32_t Play() override;
  // A piece already under way goes on as it was started.
  int32_t PlayRepeating() override;
  int32_t SeekToStart() override;
  int32_t Stop() override;
  int32_t GetLength() override;
  int32_t GetPosition() override;
  int32_t SetVolume(int32_t level) override;
  int32_t GetSource(MediaRect* rect) override;
  int32_t PutDestination(const MediaRect& rect) override;

  // SDL_mixer's volume (0 to 128) for a level in thousandths.
  static int32_t MixerVolume(int32_t level);

 private:
  enum class State { kStopped, kPlaying, kPaused };

  explicit MusicPlayer(Mix_Music* music) : music_(music) {}
  // Plays on, or starts the piece for SDL_mixer's count of plays (-1 for
  // without end).
  int32_t Start(int32_t plays);
  // Notices that the piece has played to its end.
  void CheckEnded();

  Mix_Music* music_;
  State state_ = State::kStopped;
  int32_t position_ = 0;      // where a stopped piece stands, ms
  uint64_t playStartTicks_ = 0;  // clock at position 0, for pieces without a position
  int32_t volume_ = 1000;
};

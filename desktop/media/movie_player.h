#pragma once
// MoviePlayer: the media window a movie plays in. It has no window of its
// own: its pictures are shown by the renderer over the main window, at the
// destination rectangle, and its sound plays on the effects mixer. It plays
// on the thread that asks it things: each question (the position above
// all) first catches the movie up with the clock, showing the picture due
// and writing the sound ahead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/media/media_window.h"

class AudioDevice;
class MovieDecoder;
class MovieSoundTrack;
class ZezaROZaderozi;

class MoviePlayer : public MediaWindow {
 public:
  // Null when the file cannot be opened as a movie or there is no renderer
  // to show it, and then *refusal says why; without a sound device the
  // movie is silent.
  static MoviePlayer* Open(const char* fileName, ZezaROZaderozi* renderer, AudioDevice* sound,
                           const char** refusal);
  ~MoviePlayer() override;

  int32_t Play() override;
  int32_t SeekToStart() override;
  int32_t Stop() override;
  int32_t GetLength() override;
  int32_t GetPosition() override;
  int32_t SetVolume(int32_t level) override;
  int32_t GetSource(MediaRect* rect) override;
  int32_t PutDestination(const MediaRect& rect) override;

 private:
  enum class State { kStopped, kPlaying };

  MoviePlayer(std::string fileName, ZezaROZaderozi* renderer, AudioDevice* sound);
  bool Load(const char** refusal);
  // Catches the movie up with the clock.
  void Update();
  double ClockMs() const;
  void ShowPicture();

  std::string fileName_;
  ZezaROZaderozi* renderer_;
  AudioDevice* sound_;
  std::unique_ptr<MovieDecoder> decoder_;
  std::unique_ptr<MovieSoundTrack> track_;
  State state_ = State::kStopped;
  bool ended_ = false;     // played out; plays again only from the start
  int32_t position_ = 0;   // ms, while stopped
  double startMs_ = 0;     // clock at position 0, while playing
  int32_t length_ = 0;
  int32_t volume_ = 1000;
  MediaRect destination_;
  std::vector<uint8_t> picture_;
};

#pragma once
// MovieSoundTrack: a movie's sound on the effects mixer. One looping buffer
// at the mixer's own rate is kept filled a little ahead of where it plays,
// from the movie's decoder, with silence where the decoder has none.

#include <cstdint>
#include <memory>
#include <vector>

class AudioBuffer;
class AudioDevice;
class MovieDecoder;

class MovieSoundTrack {
 public:
  // Null when the device gives no buffer.
  static std::unique_ptr<MovieSoundTrack> Open(AudioDevice* device);
  ~MovieSoundTrack();
  MovieSoundTrack(const MovieSoundTrack&) = delete;
  MovieSoundTrack& operator=(const MovieSoundTrack&) = delete;

  uint32_t Rate() const { return rate_; }
  void Play();
  void Stop();
  // Stopped, silent and at the start again.
  void Rewind();
  // The media window's volume: 1000 normal, 0 silent.
  void SetVolume(int32_t level);
  // Fills the buffer up to the lead ahead of what has played.
  void Feed(MovieDecoder& decoder);

  // Hundredths of a decibel for a volume level.
  static int32_t AttenuationOf(int32_t level);

 private:
  MovieSoundTrack(AudioBuffer* buffer, uint32_t rate, uint32_t frames);
  void Write(const int16_t* stereo, uint32_t frames);

  AudioBuffer* buffer_;
  uint32_t rate_;
  uint32_t frames_;          // length of the looping buffer
  uint64_t written_ = 0;     // frames written since the start
  uint64_t played_ = 0;      // frames played since the start
  uint32_t lastCursor_ = 0;  // play cursor at the last feed, in frames
  bool playing_ = false;
  std::vector<int16_t> scratch_;
};

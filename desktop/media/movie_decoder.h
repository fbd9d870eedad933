#pragma once
// MovieDecoder: a movie file read through FFmpeg's libraries: its pictures
// in order of time, each scaled to the size asked for as RGBA, and its sound
// track as 16-bit stereo at the rate asked for. Everything is decoded on
// demand on the caller's thread; only a little is held ahead.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

class MovieDecoder {
 public:
  // Null when the file cannot be opened or holds neither picture nor sound.
  static std::unique_ptr<MovieDecoder> Open(const char* fileName);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  bool HasPicture() const { return video_ != nullptr; }
  int32_t Width() const;
  int32_t Height() const;
  // The movie's length in milliseconds; 0 when the file does not say.
  int32_t LengthMs() const { return lengthMs_; }

  // Sound is decoded only once a rate is set, as 16-bit stereo at it; false
  // when the movie has no sound or it cannot be converted.
  bool EnableSound(uint32_t rate);

  // Makes the picture due at ms (the last one starting at or before it)
  // the current one; true when that changed the current picture.
  bool AdvancePictureTo(double ms);
  // The current picture scaled to width x height as RGBA rows from the top;
  // false when there is none yet.
  bool ConvertPicture(int32_t width, int32_t height, uint8_t* rgba);
  // Up to frames of sound, interleaved left and right; the number of frames
  // given, fewer only at the end of the sound or when too much picture is
  // already waiting.
  uint32_t TakeSound(int16_t* stereo, uint32_t frames);
  // Everything of the file has been decoded and taken.
  bool Finished() const;

 private:
  MovieDecoder() = default;
  bool OpenStreams();
  // Reads and decodes one packet, or flushes the decoders at the end of the
  // file; false once nothing more can be had.
  bool DecodeMore();
  // Decodes until a picture waits, unless sound nobody takes piles up;
  // false when no picture waits.
  bool DecodeUntilPictureWaits();
  // While sound is sought: the pictures decoded ahead span less time than
  // a container keeps sound behind them, and fit in memory.
  bool MorePicturesMayWait() const;
  void ReceivePictures();
  void ReceiveSound();
  void KeepSound(const AVFrame* frame);
  double TimeOf(const AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int videoStream_ = -1;
  int audioStream_ = -1;
  AVPacket* packet_ = nullptr;
  AVFrame* received_ = nullptr;
  AVFrame* current_ = nullptr;  // the picture showing; null before the first
  struct WaitingPicture {
    AVFrame* frame;
    double ms;  // when it is due
  };
  std::deque<WaitingPicture> waiting_;  // decoded pictures not yet due
  size_t waitingBytes_ = 0;             // the memory they hold
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  uint32_t soundRate_ = 0;
  std::vector<int16_t> sound_;  // decoded sound not yet taken
  size_t soundTaken_ = 0;       // samples of sound_ already taken
  double lastPictureMs_ = 0;
  double pictureStepMs_ = 40;
  int32_t lengthMs_ = 0;
  bool endOfFile_ = false;
  bool drained_ = false;
};

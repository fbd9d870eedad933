#pragma once
// MovieDecoder: a movie file read through FFmpeg's libraries: its pictures
// in order of time, each scaled to the size asked for as RGBA, and its sound
// track as 16-bit stereo at the rate asked for. Both keep the time their
// stamps give them, counted from the first picture. Everything is decoded
// on demand on the caller's thread; only a little is held ahead.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "desktop/media/movie_input.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class MovieSoundConverter;

class MovieDecoder {
 public:
  // Null when the file cannot be opened, is no movie, holds neither
  // picture nor sound, or its length cannot be told; then *refusal, when
  // asked for, says why.
  static std::unique_ptr<MovieDecoder> Open(const char* fileName, const char** refusal = nullptr);
  // The same file, as it was opened, from its start again, its length as
  // measured before.
  std::unique_ptr<MovieDecoder> OpenAgain() const;
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  bool HasPicture() const { return video_ != nullptr; }
  int32_t Width() const;
  int32_t Height() const;
  // The movie's length in milliseconds, from the first picture to the end
  // of the last picture or of the sound, the later; 0 when no packet of
  // either is stamped.
  int32_t LengthMs() const { return lengthMs_; }

  // Sound is decoded only once a rate is set, as 16-bit stereo at it, each
  // frame in its own layout, rate and format; false when the movie has no
  // sound.
  bool EnableSound(uint32_t rate);

  // Makes the picture due at ms (the last one starting at or before it)
  // the current one; true when that changed the current picture.
  bool AdvancePictureTo(double ms);
  // The current picture scaled to width x height as RGBA rows from the top;
  // false when there is none yet.
  bool ConvertPicture(int32_t width, int32_t height, uint8_t* rgba);
  // The next frames of sound, interleaved left and right, each where the
  // movie's time stamps put it: silence before the sound starts, in its
  // holes and where it is not yet decoded when too much picture is already
  // waiting; sound stamped before the first picture or at a moment already
  // taken is never given. The number of frames up to the last sound known,
  // fewer than asked only at its end or when it is not yet decoded.
  uint32_t TakeSound(int16_t* stereo, uint32_t frames);
  // Everything of the file has been decoded and taken.
  bool Finished() const;

 private:
  MovieDecoder() = default;
  static std::unique_ptr<MovieDecoder> OpenFile(std::unique_ptr<MovieInput> input,
                                                const char** refusal);
  bool OpenStreams(const char** refusal);
  // The length from the stamps of every packet, read once without decoding
  // (what containers say of their length counts from different starts, or
  // is a guess); for a file too long to read so within a bound of packets
  // and bytes, the length its container tells. False when neither can be
  // had.
  bool MeasureLength(const char** refusal);
  // Where the container says the movie ends, in ms from the first picture;
  // 0 when it says nothing it did not guess.
  double ContainerEndMs() const;
  // Where a packet of the pictures or the sound ends, in ms from the first
  // picture; 0 for any other.
  double EndMsOf(const AVPacket& packet) const;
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
  void KeepSound(const AVFrame& frame);
  // The frame where a decoded frame's sound starts: right after the sound
  // before it, or at its stamp when that lies further off.
  int64_t WhereSoundGoes(const AVFrame& frame) const;
  // Keeps converted sound that plays from frame at, less what is already
  // kept or taken there.
  void PlaceSound(int64_t at, std::vector<int16_t> stereo);
  double TimeOf(const AVFrame* frame);
  // Seconds from the first picture to a stamp of a stream.
  double SecondsOf(int64_t stamp, int stream) const;
  double OriginSeconds() const;

  std::unique_ptr<MovieInput> input_;
  AVFormatContext* format_ = nullptr;  // input_'s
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
  // Set once sound is wanted; sound is counted in frames at its rate from
  // the first picture.
  std::unique_ptr<MovieSoundConverter> converter_;
  struct KeptSound {
    int64_t at;                   // where stereo starts playing
    std::vector<int16_t> stereo;  // converted, not yet taken whole
  };
  std::deque<KeptSound> sound_;  // in order of time, none overlapping
  size_t soundKeptFrames_ = 0;   // the frames sound_ holds
  int64_t soundTakenTo_ = 0;     // where the next TakeSound starts
  int64_t soundKnownTo_ = 0;     // the end of the last sound kept
  int64_t soundFollowsAt_ = 0;   // where sound that follows on unstamped goes
  int64_t originStamp_ = 0;      // the first picture's stamp, in its stream's time base
  int originStream_ = -1;        // the stream of that stamp
  double lastPictureMs_ = 0;
  double pictureStepMs_ = 40;
  int32_t lengthMs_ = 0;
  bool endOfFile_ = false;
  bool drained_ = false;
};

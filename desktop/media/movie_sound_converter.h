#pragma once
// MovieSoundConverter: a movie's decoded sound as 16-bit stereo at one
// rate. Each frame is converted in its own channel layout, rate and sample
// format: a stream may change them from one frame to the next (segments of
// recordings joined, a broadcast changing its sound), and the conversion is
// set up again where they change.

#include <cstdint>
#include <vector>

struct AVChannelLayout;
struct AVFrame;
struct SwrContext;

class MovieSoundConverter {
 public:
  explicit MovieSoundConverter(uint32_t rate) : rate_(rate) {}
  ~MovieSoundConverter();
  MovieSoundConverter(const MovieSoundConverter&) = delete;
  MovieSoundConverter& operator=(const MovieSoundConverter&) = delete;

  uint32_t Rate() const { return rate_; }
  // Ready for frames shaped as this one, the conversion set up again when
  // its shape differs from the frames before: what it still held of those
  // is added to flushed. False when sound of that shape cannot be
  // converted (no channels, more than the converter takes, no rate).
  bool Follow(const AVFrame& frame, std::vector<int16_t>* flushed);
  // Output frames the conversion holds back of the sound given so far.
  int64_t Delay() const;
  // The frame's sound (as Follow found it), interleaved left and right.
  std::vector<int16_t> Convert(const AVFrame& frame);

 private:
  bool SetUp(const AVFrame& frame);
  bool SameShape(const AVFrame& frame) const;
  // What the conversion still holds, added to stereo.
  void Flush(std::vector<int16_t>* stereo);
  // Output frames that frames of input may make.
  int Room(int frames) const;

  uint32_t rate_;
  SwrContext* resampler_ = nullptr;
  // The shape of the frames resampler_ takes.
  AVChannelLayout* layout_ = nullptr;
  int inputRate_ = 0;
  int format_ = -1;
};

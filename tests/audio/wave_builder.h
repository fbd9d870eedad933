#pragma once
// Builds WAV files for the sound tests, and the AIFF and FLAC headers the
// checks before an audio library read.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

struct WaveShape {
  uint32_t formatChunkSize = 16;
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int32_t factSize = -1;        // -1: no "fact" chunk
  int64_t claimedFactSize = -1;  // -1: the real size
  const char* dataId = "data";
  int64_t claimedDataSize = -1;  // -1: the real size
  int32_t listSize = -1;         // -1: no "LIST" chunk; else one of that size before "fmt "
  bool extensible = false;       // the 40-byte form, formatTag its subformat's
  int64_t channelMask = -1;      // the extensible form's; -1: the front pair, or the centre
};

class WaveBuilder {
 public:
  static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
  }
  static void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(id[k]));
  }

  // A file of shape around the given sample bytes.
  static std::vector<uint8_t> Build(const WaveShape& shape, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> out;
    const uint16_t blockAlign = static_cast<uint16_t>(shape.channels * shape.bits / 8);
    PutId(out, "RIFF");
    Put32(out, 0);
    PutId(out, "WAVE");
    if (shape.listSize >= 0) {
      PutId(out, "LIST");
      Put32(out, static_cast<uint32_t>(shape.listSize));
      out.insert(out.end(), static_cast<size_t>(shape.listSize), 'i');
    }
    PutId(out, "fmt ");
    Put32(out, shape.extensible ? 40 : shape.formatChunkSize);
    Put16(out, shape.extensible ? 0xFFFE : shape.formatTag);
    Put16(out, shape.channels);
    Put32(out, shape.rate);
    Put32(out, shape.rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, shape.bits);
    if (shape.extensible) {
      Put16(out, 22);
      Put16(out, shape.bits);
      Put32(out, shape.channelMask >= 0 ? static_cast<uint32_t>(shape.channelMask)
                                        : shape.channels == 2 ? 3 : 4);
      static const uint8_t kTail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
      Put16(out, shape.formatTag);
      out.insert(out.end(), kTail, kTail + 14);
    }
    for (uint32_t i = 16; !shape.extensible && i < shape.formatChunkSize; ++i) out.push_back(0);
    if (shape.factSize >= 0) {
      PutId(out, "fact");
      Put32(out, static_cast<uint32_t>(shape.claimedFactSize >= 0 ? shape.claimedFactSize
                                                                 : shape.factSize));
      out.insert(out.end(), static_cast<size_t>(shape.factSize), 0x5A);
    }
    PutId(out, shape.dataId);
    Put32(out, static_cast<uint32_t>(shape.claimedDataSize >= 0 ? shape.claimedDataSize
                                                               : int64_t(samples.size())));
    out.insert(out.end(), samples.begin(), samples.end());
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int k = 0; k < 4; ++k) out[4 + k] = static_cast<uint8_t>(riffSize >> (8 * k));
    return out;
  }

  // count frames, each the 16-bit samples of frame, one a channel.
  static std::vector<uint8_t> Repeated16(const std::vector<int16_t>& frame, uint32_t count) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < count; ++i) {
      for (int16_t sample : frame) Put16(out, static_cast<uint16_t>(sample));
    }
    return out;
  }

  // frames of a constant 16-bit value on every channel.
  static std::vector<uint8_t> Constant16(uint32_t frames, uint16_t channels, int16_t value) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < frames * channels; ++i) Put16(out, static_cast<uint16_t>(value));
    return out;
  }
};

struct AiffShape {
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint32_t frames = 0;            // the common chunk's count
  const char* coding = nullptr;   // AIFF-C of this coding when given
  uint32_t soundOffset = 0;       // bytes between the sound chunk's header and its samples
  std::vector<uint8_t> chunkFirst;  // a whole chunk (name, size, bytes) before the common one
};

// An AIFF file of the shape around its sound bytes (silence of its frames
// when none are given).
inline std::vector<uint8_t> BuildAiff(const AiffShape& shape, std::vector<uint8_t> sound = {}) {
  auto put16 = [](std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  };
  auto put32 = [&](std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
  };
  std::vector<uint8_t> common;
  put16(common, shape.channels);
  put32(common, shape.frames);
  put16(common, shape.bits);
  // The rate as an 80-bit extended number: exponent, then the mantissa with
  // its top bit set.
  const uint32_t rate = shape.rate;
  int exponent = 31;
  while (exponent > 0 && !(rate >> exponent)) --exponent;
  put16(common, rate == 0 ? 0 : 16383 + exponent);
  const uint64_t mantissa = rate == 0 ? 0 : uint64_t{rate} << (63 - exponent);
  put32(common, static_cast<uint32_t>(mantissa >> 32));
  put32(common, static_cast<uint32_t>(mantissa));
  if (shape.coding) {
    common.insert(common.end(), shape.coding, shape.coding + 4);
    common.insert(common.end(), {0, 0});  // an empty name, padded
  }
  if (sound.empty()) {
    sound.resize(size_t{shape.frames} * (shape.channels ? shape.channels : 1) * ((shape.bits + 7) / 8));
  }
  const uint32_t soundBytes = 8 + shape.soundOffset + static_cast<uint32_t>(sound.size());
  std::vector<uint8_t> out;
  WaveBuilder::PutId(out, "FORM");
  put32(out, static_cast<uint32_t>(4 + shape.chunkFirst.size() + 8 + common.size() + 8 + soundBytes));
  WaveBuilder::PutId(out, shape.coding ? "AIFC" : "AIFF");
  out.insert(out.end(), shape.chunkFirst.begin(), shape.chunkFirst.end());
  WaveBuilder::PutId(out, "COMM");
  put32(out, static_cast<uint32_t>(common.size()));
  out.insert(out.end(), common.begin(), common.end());
  WaveBuilder::PutId(out, "SSND");
  put32(out, soundBytes);
  put32(out, shape.soundOffset);
  put32(out, 0);  // block size
  out.insert(out.end(), shape.soundOffset, 0x5A);
  out.insert(out.end(), sound.begin(), sound.end());
  return out;
}

// An AIFF file of frames: channels, rate and bits as given, the sound
// bytes given or silence; an AIFF-C file of the coding named, if one is.
inline std::vector<uint8_t> BuildAiff(uint16_t channels, uint32_t rate, uint16_t bits,
                                      uint32_t frames, const char* coding = nullptr,
                                      std::vector<uint8_t> sound = {}) {
  AiffShape shape;
  shape.channels = channels;
  shape.rate = rate;
  shape.bits = bits;
  shape.frames = frames;
  shape.coding = coding;
  return BuildAiff(shape, std::move(sound));
}

// A MIDI file of the tracks given, each its events in a chunk of its own
// (format 0 for one, else 1; 96 ticks a quarter note).
inline std::vector<uint8_t> MidiFile(const std::vector<std::vector<uint8_t>>& tracks) {
  const auto count = static_cast<uint8_t>(tracks.size());
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(count > 1), 0, count, 0, 96};
  for (const std::vector<uint8_t>& events : tracks) {
    const auto size = static_cast<uint32_t>(events.size());
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<uint8_t>(size >> (8 * k)));
    out.insert(out.end(), events.begin(), events.end());
  }
  return out;
}

// A track's last event: the end of the track, at once.
inline const std::vector<uint8_t> kEndOfTrack = {0, 0xFF, 0x2F, 0};

// A MIDI file of one empty track inside a RIFF, as "RMID".
inline std::vector<uint8_t> RiffMidi() {
  const std::vector<uint8_t> midi = MidiFile({kEndOfTrack});
  std::vector<uint8_t> out;
  WaveBuilder::PutId(out, "RIFF");
  WaveBuilder::Put32(out, static_cast<uint32_t>(12 + midi.size()));
  WaveBuilder::PutId(out, "RMID");
  WaveBuilder::PutId(out, "data");
  WaveBuilder::Put32(out, static_cast<uint32_t>(midi.size()));
  out.insert(out.end(), midi.begin(), midi.end());
  return out;
}

inline std::vector<uint8_t> FlacHeader() {
  std::vector<uint8_t> out = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0x10, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
  // 20 bits of rate, 3 of channels less one, 5 of bits less one, 36 of frames.
  const uint64_t packed = uint64_t{44100} << 44 | uint64_t{15} << 36;
  for (int k = 7; k >= 0; --k) out.push_back(static_cast<uint8_t>(packed >> (8 * k)));
  out.insert(out.end(), 16, 0);  // no signature of the samples
  return out;
}

// A file in the test's temporary folder, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& stem, const char* ending = ".wav") {
    path_ = ::testing::TempDir() + "quorral_" + stem + "_" + std::to_string(getpid()) + ending;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return path_; }
  const char* CPath() const { return path_.c_str(); }

  void Write(const std::vector<uint8_t>& bytes) const { WriteTo(path_, bytes); }

  static void WriteTo(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }

 private:
  std::string path_;
};

// frames of 16-bit mono samples 100, 200, 300, ...
inline std::vector<uint8_t> Ramp16(uint32_t frames) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < frames; ++i) WaveBuilder::Put16(out, (i + 1) * 100);
  return out;
}

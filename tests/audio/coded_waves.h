#pragma once
// WAV files of each coding the engine converts, mono at 44,100 Hz (so
// that both programs play each sample as it is), with the 16-bit samples
// each must be heard as. The ADPCM samples follow their codings' tables
// step by step; the others are the codings' own end points and middles.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/audio/wave_builder.h"

struct CodedWave {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<int16_t> heard;
};

// A 16-byte format chunk of the coding, then its coded bytes.
inline std::vector<uint8_t> CodedFile(uint16_t tag, uint16_t bits, uint16_t blockAlign,
                                      const std::vector<uint8_t>& coded) {
  std::vector<uint8_t> out;
  WaveBuilder::PutId(out, "RIFF");
  WaveBuilder::Put32(out, static_cast<uint32_t>(36 + coded.size()));
  WaveBuilder::PutId(out, "WAVE");
  WaveBuilder::PutId(out, "fmt ");
  WaveBuilder::Put32(out, 16);
  WaveBuilder::Put16(out, tag);
  WaveBuilder::Put16(out, 1);
  WaveBuilder::Put32(out, 44100);
  WaveBuilder::Put32(out, 44100 * blockAlign);
  WaveBuilder::Put16(out, blockAlign);
  WaveBuilder::Put16(out, bits);
  WaveBuilder::PutId(out, "data");
  WaveBuilder::Put32(out, static_cast<uint32_t>(coded.size()));
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

// The codings the desktop's effects read (its one layout) and both
// programs' music and handheld effects read.
inline std::vector<CodedWave> CodedWaves() {
  return {
      {"8-bit PCM", CodedFile(1, 8, 1, {0x00, 0x80, 0xFF, 0x40}), {-32768, 0, 32512, -16384}},
      {"24-bit PCM", CodedFile(1, 24, 3, {0x00, 0x00, 0x80, 0xFF, 0x34, 0x12}), {-32768, 0x1234}},
      {"32-bit PCM", CodedFile(1, 32, 4, {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0xFF}), {0x1234, -256}},
      // 0.5, -1, 2 (held to the scale), 2^-20 (below a step), NaN
      {"32-bit floating point",
       CodedFile(3, 32, 4,
                 {0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x40, 0, 0, 0x80, 0x35, 0, 0, 0xC0, 0x7F}),
       {16384, -32768, 32767, 0, 0}},
      {"64-bit floating point",
       CodedFile(3, 64, 8, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0xD0, 0xBF}),
       {8192, -8192}},
      {"A-law", CodedFile(6, 8, 1, {0xD5, 0x55, 0xAA, 0x2A}), {8, -8, 32256, -32256}},
      {"mu-law", CodedFile(7, 8, 1, {0xFF, 0x80, 0x00}), {0, 32124, -32124}},
      // One block: the first sample 0 at step 7, then nibbles 7 7 8 0 0 0 0 0.
      {"IMA ADPCM", CodedFile(0x11, 4, 8, {0, 0, 0, 0, 0x77, 0x08, 0x00, 0x00}),
       {0, 11, 41, 37, 40, 43, 46, 48, 50}},
      // One block: predictor 0, delta 16, samples 100 and 50, then nibbles 1 and -1.
      {"MS ADPCM", CodedFile(2, 4, 8, {0, 16, 0, 100, 0, 50, 0, 0x1F}), {50, 100, 116, 100}},
  };
}

// The AIFF codings only music and the handheld's effects read.
inline std::vector<CodedWave> CodedAiffs() {
  return {
      {"AIFF", BuildAiff(1, 44100, 16, 2, nullptr, {0x12, 0x34, 0x80, 0x00}), {0x1234, -32768}},
      {"AIFF-C of samples lowest byte first",
       BuildAiff(1, 44100, 16, 2, "sowt", {0x34, 0x12, 0x00, 0x80}), {0x1234, -32768}},
  };
}

// WAV files of more than two channels at 44,100 Hz, frames of them, each
// channel a constant, and the stereo frame each is heard as.
struct WideWave {
  const char* name;
  std::vector<uint8_t> bytes;
  std::pair<int16_t, int16_t> heard;
};

inline std::vector<WideWave> WideWaves(uint32_t frames) {
  auto wave = [frames](const std::vector<int16_t>& frame, int64_t mask) {
    WaveShape shape;
    shape.channels = static_cast<uint16_t>(frame.size());
    shape.extensible = mask >= 0;
    shape.channelMask = mask;
    return WaveBuilder::Build(shape, WaveBuilder::Repeated16(frame, frames));
  };
  return {
      {"front pair and centre", wave({600, 1200, 3000}, -1), {1400, 1800}},
      {"5.1", wave({300, 600, 900, 30000, 1500, 1800}, -1), {900, 1140}},
      {"front pair, centre and back centre by the mask", wave({400, 800, 1200, 1600}, 0x107),
       {900, 1100}},
  };
}

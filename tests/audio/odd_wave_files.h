#pragma once
// WAV files whose headers the audio libraries read otherwise than a plain
// walk of their chunks: the magic words moved, a second format chunk after
// the data, the sizes a stream leaves unknown, a JUNK chunk first, sizes
// far past the file. The music and effect tests of both programs play
// them: each either plays what it holds or is refused.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/audio/wave_builder.h"

struct OddWave {
  const char* name;
  std::vector<uint8_t> bytes;
  bool plays;  // as music on both programs and as a handheld effect
};

// frames of a 16-bit mono tone at 8,000 Hz, loud enough to hear.
inline std::vector<uint8_t> ToneSamples(uint32_t frames) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < frames; ++i) WaveBuilder::Put16(out, (i / 4) % 2 ? 8000 : 0xE0C0);
  return out;
}

inline std::vector<uint8_t> ToneWave(void (*change)(WaveShape&), uint32_t frames = 800) {
  WaveShape shape;
  shape.rate = 8000;
  change(shape);
  return WaveBuilder::Build(shape, ToneSamples(frames));
}

inline void NoChannels(WaveShape& shape) { shape.channels = 0; }

inline void Store32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
}

// A second format chunk after the data, of the given channels and rate.
inline std::vector<uint8_t> WithLateFormat(uint16_t channels, uint32_t rate) {
  std::vector<uint8_t> bytes = ToneWave([](WaveShape&) {});
  std::vector<uint8_t> late(bytes.begin() + 12, bytes.begin() + 36);
  late[10] = static_cast<uint8_t>(channels);
  late[11] = static_cast<uint8_t>(channels >> 8);
  Store32(late, 12, rate);
  bytes.insert(bytes.end(), late.begin(), late.end());
  Store32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
  return bytes;
}

// 178 bytes of PCM whose block align fits no frame of its samples,
// claiming 0x85858585 bytes of data.
inline std::vector<uint8_t> BadAlignClaimingMuch() {
  std::vector<uint8_t> bytes = ToneWave([](WaveShape&) {}, 67);
  bytes[32] = 3;  // block align 3 for 16-bit mono
  Store32(bytes, 40, 0x85858585);
  return bytes;
}

// An IMA ADPCM file of 244 bytes claiming 0xFFFFFFED bytes of data: less
// than one of its 256-byte blocks.
inline std::vector<uint8_t> ImaAdpcmClaimingMuch() {
  std::vector<uint8_t> out;
  WaveBuilder::PutId(out, "RIFF");
  WaveBuilder::Put32(out, 236);
  WaveBuilder::PutId(out, "WAVE");
  WaveBuilder::PutId(out, "fmt ");
  WaveBuilder::Put32(out, 20);
  WaveBuilder::Put16(out, 0x11);
  WaveBuilder::Put16(out, 1);
  WaveBuilder::Put32(out, 8000);
  WaveBuilder::Put32(out, 4055);
  WaveBuilder::Put16(out, 256);
  WaveBuilder::Put16(out, 4);
  WaveBuilder::Put16(out, 2);
  WaveBuilder::Put16(out, 505);
  WaveBuilder::PutId(out, "fact");
  WaveBuilder::Put32(out, 4);
  WaveBuilder::Put32(out, 505);
  WaveBuilder::PutId(out, "data");
  WaveBuilder::Put32(out, 0xFFFFFFED);
  WaveBuilder::Put16(out, 0);  // the first sample
  out.push_back(40);           // the step index
  out.push_back(0);
  while (out.size() < 244) out.push_back(static_cast<uint8_t>(0x71 + out.size() % 5));
  return out;
}

inline std::vector<OddWave> OddWaves() {
  std::vector<uint8_t> riffWave = ToneWave(NoChannels);
  riffWave.erase(riffWave.begin() + 4, riffWave.begin() + 8);
  std::vector<uint8_t> waveWave = ToneWave(NoChannels);
  std::copy_n("WAVEWAVE", 8, waveWave.begin());
  waveWave.erase(waveWave.begin() + 8, waveWave.begin() + 12);
  std::vector<uint8_t> waveFirst = ToneWave(NoChannels);
  std::copy_n("WAVE", 4, waveFirst.begin());
  std::vector<uint8_t> otherRiff = ToneWave(NoChannels);
  std::copy_n("XXXX", 4, otherRiff.begin() + 8);
  // As a stream writes it: no sizes known, a LIST chunk with the tool's name.
  std::vector<uint8_t> piped = ToneWave([](WaveShape& s) { s.listSize = 26; });
  Store32(piped, 4, 0xFFFFFFFF);
  Store32(piped, 12 + 8 + 26 + 24 + 4, 0xFFFFFFFF);
  std::vector<uint8_t> longData = ToneWave([](WaveShape& s) { s.claimedDataSize = 0xFFFFFFFF; });
  std::vector<uint8_t> junk = ToneWave([](WaveShape& s) { s.listSize = 28; });
  std::copy_n("JUNK", 4, junk.begin() + 12);
  return {
      {"RIFF then WAVE at byte 4, no channels", riffWave, false},
      {"WAVEWAVE, no channels", waveWave, false},
      {"WAVE first, no channels", waveFirst, false},
      {"RIFF of another kind, no channels", otherRiff, false},
      {"a second format chunk after the data, no channels", WithLateFormat(0, 8000), false},
      {"a second format chunk after the data, 1 Hz", WithLateFormat(1, 1), false},
      {"sizes unknown, as written to a pipe", piped, true},
      {"data size 0xFFFFFFFF", longData, true},
      {"a JUNK chunk before the format", junk, true},
      {"a block align that fits no frame, claiming 2 GB", BadAlignClaimingMuch(), false},
      {"IMA ADPCM claiming 4 GB", ImaAdpcmClaimingMuch(), true},
  };
}

#pragma once
// WAV and AIFF files of each coding the engine converts at 44,100 Hz (so
// that both programs play each sample as it is), with the 16-bit samples
// each must be heard as. The ADPCM samples are worked out from the codings'
// own tables (adpcm_reference.h), some in files longer than one read of
// music (2,048 frames) in blocks that do not divide it; the others are the
// codings' own end points and middles.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/audio/adpcm_reference.h"
#include "tests/audio/wave_builder.h"

struct CodedWave {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<int16_t> heard;  // interleaved by channel
  uint16_t channels = 1;

  // The samples as a stereo output plays them: a mono sample on both sides.
  std::vector<int16_t> HeardInStereo() const {
    if (channels == 2) return heard;
    std::vector<int16_t> stereo;
    for (int16_t sample : heard) stereo.insert(stereo.end(), {sample, sample});
    return stereo;
  }
  size_t Frames() const { return heard.size() / channels; }
};

// Where samples first differ from those wanted by more than tolerance,
// said in a line; empty when they do not.
inline std::string FirstDifference(const std::vector<int16_t>& got, const std::vector<int16_t>& wanted,
                                   int32_t tolerance = 0) {
  for (size_t i = 0; i < got.size() && i < wanted.size(); ++i) {
    if (std::abs(got[i] - wanted[i]) > tolerance) {
      return "sample " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " +
             std::to_string(wanted[i]);
    }
  }
  if (got.size() == wanted.size()) return "";
  return std::to_string(got.size()) + " samples, not " + std::to_string(wanted.size());
}

// A 16-byte format chunk of the coding, then its coded bytes.
inline std::vector<uint8_t> CodedFile(uint16_t tag, uint16_t bits, uint16_t blockAlign,
                                      const std::vector<uint8_t>& coded, uint16_t channels = 1) {
  std::vector<uint8_t> out;
  WaveBuilder::PutId(out, "RIFF");
  WaveBuilder::Put32(out, static_cast<uint32_t>(36 + coded.size()));
  WaveBuilder::PutId(out, "WAVE");
  WaveBuilder::PutId(out, "fmt ");
  WaveBuilder::Put32(out, 16);
  WaveBuilder::Put16(out, tag);
  WaveBuilder::Put16(out, channels);
  WaveBuilder::Put32(out, 44100);
  WaveBuilder::Put32(out, 44100 * blockAlign);
  WaveBuilder::Put16(out, blockAlign);
  WaveBuilder::Put16(out, bits);
  WaveBuilder::PutId(out, "data");
  WaveBuilder::Put32(out, static_cast<uint32_t>(coded.size()));
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

// The file with its format chunk grown by extra bytes (its size field
// first), as tools write ADPCM: the frames of a block, MS ADPCM's table.
inline std::vector<uint8_t> WithFormatExtra(std::vector<uint8_t> file, const std::vector<uint8_t>& extra) {
  std::vector<uint8_t> grown;
  WaveBuilder::Put16(grown, static_cast<uint32_t>(extra.size()));
  grown.insert(grown.end(), extra.begin(), extra.end());
  file.insert(file.begin() + 36, grown.begin(), grown.end());
  const auto put32 = [&file](size_t at, uint32_t value) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<uint8_t>(value >> (8 * k));
  };
  put32(4, static_cast<uint32_t>(file.size() - 8));
  put32(16, static_cast<uint32_t>(16 + grown.size()));
  return file;
}

inline CodedWave ImaWave(const char* name, const AdpcmCoded& coded, uint16_t blockAlign,
                         uint16_t channels = 1) {
  return {name, CodedFile(0x11, 4, blockAlign, coded.bytes, channels), coded.heard, channels};
}

inline CodedWave MsWave(const char* name, const AdpcmCoded& coded, uint16_t blockAlign,
                        uint16_t channels = 1) {
  return {name, CodedFile(2, 4, blockAlign, coded.bytes, channels), coded.heard, channels};
}

// IMA ADPCM whose step index climbs by 8 a nibble (7 and 15 in turn) to
// 88 and stays there for another; then nibbles of 0 take it down a step at
// a time, each sample an eighth of the step it stands at.
inline AdpcmCoded ImaIndexHeldAt88() {
  std::vector<uint8_t> nibbles;
  for (int k = 0; k < 12; ++k) nibbles.push_back(k % 2 ? 15 : 7);
  nibbles.insert(nibbles.end(), 4, 0);
  return ImaBlockOf(0, 0, nibbles);
}

// MS ADPCM blocks whose predictor bytes lie past the table: read as its first.
inline AdpcmCoded MsPredictorsPastTheTable() {
  AdpcmCoded coded = MsBlocks(WanderingSignal(2 * 16, 1), 1, 14, 2, {0});
  coded.bytes[0] = 7;
  coded.bytes[14] = 255;
  return coded;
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
      // Left-justified in 2 and 3 bytes: the top 16 bits are the sample.
      {"12-bit PCM", CodedFile(1, 12, 2, {0x00, 0x80, 0xF0, 0x7F, 0x30, 0x12}), {-32768, 32752, 0x1230}},
      {"20-bit PCM", CodedFile(1, 20, 3, {0x00, 0x00, 0x80, 0xF0, 0xFF, 0x7F, 0x10, 0x34, 0x12}),
       {-32768, 32767, 0x1234}},
      // 12 blocks of 505 frames and a last one cut to 193: 6,253 frames.
      ImaWave("IMA ADPCM of 505-frame blocks, longer than a read",
              ImaBlocks(WanderingSignal(6253, 1), 1, 256, 13, 100), 256),
      ImaWave("IMA ADPCM in stereo, 505-frame blocks", ImaBlocks(WanderingSignal(2525, 2), 2, 512, 5),
              512, 2),
      ImaWave("IMA ADPCM, its step index held at 88", ImaIndexHeldAt88(), 12),
      ImaWave("IMA ADPCM, a header's step index of 200 read as 88",
              ImaBlockOf(1000, 200, {0, 0, 1, 2, 8, 0, 9, 4}), 8),
      // 9 blocks of 500 frames, block b on standard predictor b % 7.
      MsWave("MS ADPCM of 500-frame blocks, on each standard predictor",
             MsBlocks(WanderingSignal(4500, 1), 1, 256, 9, {0, 1, 2, 3, 4, 5, 6}), 256),
      MsWave("MS ADPCM in stereo", MsBlocks(WanderingSignal(3 * 44, 2), 2, 56, 3, {5, 1, 6}), 56, 2),
      MsWave("MS ADPCM, predictor bytes past the table", MsPredictorsPastTheTable(), 14),
  };
}

// MS ADPCM on a table of its own, in its format chunk: two pairs that are
// none of the standard seven.
inline CodedWave MsWithItsOwnTable() {
  static constexpr int32_t kPairs[2][2] = {{320, -96}, {128, 96}};
  const AdpcmCoded coded = MsBlocks(WanderingSignal(3 * 60, 1), 1, 36, 3, {1, 0}, kPairs);
  const std::vector<uint8_t> table = {60, 0, 2, 0, 0x40, 0x01, 0xA0, 0xFF, 0x80, 0, 0x60, 0};
  return {"MS ADPCM on a table of its own", WithFormatExtra(CodedFile(2, 4, 36, coded.bytes), table),
          coded.heard};
}

inline std::vector<uint8_t> AiffOf(void (*change)(AiffShape&), std::vector<uint8_t> sound) {
  AiffShape shape;
  change(shape);
  return BuildAiff(shape, std::move(sound));
}

// The files only the chunk walks read (music on both programs, the
// handheld's effects): AIFF, and WAV format chunks longer than the
// desktop effects' one layout.
inline std::vector<CodedWave> CodedWalkedFiles() {
  const std::vector<uint8_t> sound = {0x12, 0x34, 0x80, 0x00};
  const AdpcmCoded ima = ImaBlocks(WanderingSignal(1010, 1), 1, 256, 2);
  return {
      {"AIFF", BuildAiff(1, 44100, 16, 2, nullptr, sound), {0x1234, -32768}},
      {"AIFF-C of samples lowest byte first",
       BuildAiff(1, 44100, 16, 2, "sowt", {0x34, 0x12, 0x00, 0x80}), {0x1234, -32768}},
      {"AIFF-C of 8-bit samples lowest byte first",
       AiffOf([](AiffShape& s) { s.bits = 8, s.frames = 3, s.coding = "sowt"; }, {0x40, 0x80, 0x7F}),
       {16384, -32768, 32512}},
      {"AIFF, its sound after the offset its sound chunk gives",
       AiffOf([](AiffShape& s) { s.frames = 2, s.soundOffset = 4; }, sound), {0x1234, -32768}},
      {"AIFF, its frames held to the common chunk's count",
       AiffOf([](AiffShape& s) { s.frames = 1; }, sound), {0x1234}},
      {"AIFF, an odd NAME chunk and its pad byte first",
       AiffOf([](AiffShape& s) { s.frames = 2, s.chunkFirst = {'N', 'A', 'M', 'E', 0, 0, 0, 3, 'a', 'b', 'c', 0}; },
              sound),
       {0x1234, -32768}},
      {"IMA ADPCM, its block's frames in the format chunk",
       WithFormatExtra(CodedFile(0x11, 4, 256, ima.bytes), {0xF9, 0x01}), ima.heard},
      MsWithItsOwnTable(),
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
      // No right speaker: the right side hears the left's.
      {"left speakers alone by the mask: front, back, front of centre", wave({300, 600, 900}, 0x51),
       {600, 600}},
      {"left speakers alone by the mask: front, back, side", wave({400, 1000, 1600}, 0x211),
       {1000, 1000}},
  };
}

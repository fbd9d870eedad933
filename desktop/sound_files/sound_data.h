#pragma once
// SoundData: where the samples of a WAV or AIFF file lie and how they are
// coded, as the engine's readers find them. The decoder turns them into
// 16-bit samples; nothing else reads a sound file's own bytes.

#include <cstdint>

#include "desktop/sound_files/wave_format.h"

enum class SampleCoding {
  kUnsigned8,  // 8-bit PCM, 128 the middle
  kSignedLe,   // 16 to 32-bit PCM, lowest byte first
  kSignedBe,   // 8 to 32-bit PCM, highest byte first (AIFF)
  kFloatLe,    // 32 or 64-bit floating point, -1 to 1
  kFloatBe,
  kALaw,
  kMuLaw,
  kImaAdpcm,   // 4 bits a sample in blocks, each channel's in 4-byte groups
  kMsAdpcm,    // 4 bits a sample in blocks, with a table of predictors
};

// The predictor pairs of MS ADPCM: its standard seven, or a file's own.
inline constexpr uint32_t kMostAdpcmPredictors = 32;

struct SoundData {
  SampleCoding coding = SampleCoding::kSignedLe;
  uint16_t channels = 0;
  uint32_t channelMask = 0;      // the extensible form's speakers; 0 for the usual
  uint32_t rate = 0;
  uint16_t bits = 0;             // as the file says (at most sampleBytes x 8)
  uint16_t sampleBytes = 0;      // one sample of one channel; 0 for ADPCM
  uint32_t blockBytes = 0;       // one frame, or one ADPCM block
  uint32_t framesPerBlock = 1;
  int64_t offset = 0;            // the first sample byte in the file
  uint32_t byteCount = 0;        // sample bytes, held to what the file holds
  uint32_t frameCount = 0;
  uint32_t predictorCount = 0;   // MS ADPCM
  int16_t predictors[kMostAdpcmPredictors][2] = {};
};

// Why the engine refuses a sound's samples, in a line.
inline constexpr const char* kNoChannels = "no channels";
inline constexpr const char* kNoBits = "no bits per sample";
inline constexpr const char* kUnknownCoding = "a coding the engine does not convert";
inline constexpr const char* kBadBlockAlign = "a block align that fits no frame";
inline constexpr const char* kNoSamples = "no samples";

// Fills the coding fields of data from a WAV format chunk (its extra bytes
// after the first 16, extraSize of them, may be none). Null when the engine
// converts it, else why not.
const char* DescribeWaveCoding(const WaveFormat& format, const uint8_t* extra,
                               uint32_t extraSize, SoundData* data);

// Sets byteCount to the sample bytes at offset that the file holds (at most
// claimed), and frameCount to the whole frames they make (a last ADPCM
// block cut short counts for what it holds). False when they make none.
bool HoldSamples(int64_t fileLength, uint32_t claimed, SoundData* data);

/*
 * Fills SoundData's coding fields from a WAV format chunk, then counts the frames the file really
 * holds. DescribeWaveCoding records channels, rate and bits, and chooses by format tag: codings of
 * whole samples go through SetFrameCoding, which ties blockBytes to exactly one frame, and the
 * ADPCM codings go through DescribeAdpcm, which derives frames per block from the block size and
 * loads the predictor table. HoldSamples must run afterwards, because it divides by blockBytes and
 * uses framesPerBlock and the coding to count a cut last block.
 */
#include "desktop/sound_files/sound_data.h"

#include <algorithm>

#include "core/little_endian.h"

namespace {

constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;
constexpr uint16_t kTagImaAdpcm = 0x11;
constexpr uint16_t kTagMsAdpcm = 2;
constexpr uint32_t kImaHeaderBytes = 4;  // a channel's first sample and step
constexpr uint32_t kMsHeaderBytes = 7;   // a channel's predictor, delta and two samples
// The seven pairs used when the chunk carries no table of its own.
constexpr int16_t kStandardPredictors[7][2] = {{256, 0},   {512, -256}, {0, 0},     {192, 64},
                                               {240, 0},   {460, -208}, {392, -232}};

const char* SetFrameCoding(SoundData* data, SampleCoding coding, uint16_t sampleBytes,
                           uint32_t blockAlign) {
  data->coding = coding;
  data->sampleBytes = sampleBytes;
  data->blockBytes = blockAlign;
  data->framesPerBlock = 1;
  // The fields are set even when refused; stereo 24-bit, for example, needs a block align of
  // exactly 6.
  return blockAlign == uint32_t{data->channels} * sampleBytes ? nullptr : kBadBlockAlign;
}

const char* DescribePcm(const WaveFormat& format, SoundData* data) {
  const uint16_t bits = format.bitsPerSample;
  if (bits > 32) return kUnknownCoding;
  // Bits round up to whole bytes: 12 gives 2, 24 gives 3, and any width from 1 to 8 is read as
  // unsigned 8-bit.
  const auto bytes = static_cast<uint16_t>((bits + 7) / 8);
  const SampleCoding coding = bytes == 1 ? SampleCoding::kUnsigned8 : SampleCoding::kSignedLe;
  return SetFrameCoding(data, coding, bytes, format.blockAlign);
}

// The samples a block of bytes holds for each channel: what follows the
// channels' headers, whole groups of them alone for IMA.
uint32_t ImaFrames(uint32_t bytes, uint32_t channels) {
  const uint32_t header = kImaHeaderBytes * channels;
  if (bytes < header) return 0;
  // Each channel's header holds one sample, and each 4-byte group per channel holds 8 more: stereo
  // with 2048 bytes gives (2048 - 8) / 8 = 255 groups and 2041 frames.
  const uint32_t groups = (bytes - header) / (4 * channels);
  return 1 + groups * 8;
}

uint32_t MsFrames(uint32_t bytes, uint32_t channels) {
  const uint32_t header = kMsHeaderBytes * channels;
  if (bytes < header) return 0;
  // The header holds two samples per channel, and each byte after it holds two nibbles: mono 256
  // bytes gives 2 + 249 x 2 = 500, and stereo 512 gives 2 + 498 = 500.
  return 2 + (bytes - header) * 2 / channels;
}

uint32_t AdpcmFrames(const SoundData& data, uint32_t bytes) {
  return data.coding == SampleCoding::kImaAdpcm ? ImaFrames(bytes, data.channels)
                                                : MsFrames(bytes, data.channels);
}

bool DescribeAdpcm(const WaveFormat& format, const uint8_t* extra, uint32_t extraSize,
                   SampleCoding coding, SoundData* data) {
  // The decoder keeps state for at most two channels.
  if (format.bitsPerSample != 4 || data->channels > 2) return false;
  data->coding = coding;
  data->sampleBytes = 0;
  data->blockBytes = format.blockAlign;
  data->framesPerBlock = AdpcmFrames(*data, format.blockAlign);
  // An IMA block must be whole 4-byte groups for every channel after the headers.
  if (coding == SampleCoding::kImaAdpcm && format.blockAlign % (4 * data->channels) != 0) {
    return false;
  }
  // Zero when the block is smaller than the channels' headers.
  if (data->framesPerBlock == 0) return false;
  // A block's count as the file gives it must be the one its bytes make.
  if (extraSize >= 4 && LoadLe16(extra + 2) != data->framesPerBlock) return false;
  if (coding == SampleCoding::kImaAdpcm) return true;
  data->predictorCount = 7;
  // All 14 values of the seven standard pairs go into the first seven rows.
  std::copy(&kStandardPredictors[0][0], &kStandardPredictors[0][0] + 14, &data->predictors[0][0]);
  if (extraSize < 6) return true;
  const uint32_t count = LoadLe16(extra + 4);
  // The count must fit the predictors array, and the extra bytes must hold 4 per pair after the
  // first 6: seven pairs need 34.
  if (count == 0 || count > kMostAdpcmPredictors || extraSize < 6 + 4 * count) return false;
  data->predictorCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    data->predictors[i][0] = static_cast<int16_t>(LoadLe16(extra + 6 + 4 * i));
    data->predictors[i][1] = static_cast<int16_t>(LoadLe16(extra + 8 + 4 * i));
  }
  return true;
}

}  // namespace

const char* DescribeWaveCoding(const WaveFormat& format, const uint8_t* extra,
                               uint32_t extraSize, SoundData* data) {
  data->channels = format.channels;
  data->rate = format.samplesPerSecond;
  data->bits = format.bitsPerSample;
  // Zero channels is refused before any frame count, which divides by the channel count.
  if (data->channels == 0) return kNoChannels;
  if (data->bits == 0) return kNoBits;
  switch (format.formatTag) {
    case kWaveFormatPcm:
      return DescribePcm(format, data);
    case kTagFloat:
      // Only single and double precision are converted.
      if (format.bitsPerSample != 32 && format.bitsPerSample != 64) return kUnknownCoding;
      return SetFrameCoding(data, SampleCoding::kFloatLe,
                            static_cast<uint16_t>(format.bitsPerSample / 8), format.blockAlign);
    case kTagALaw:
    case kTagMuLaw:
      if (format.bitsPerSample != 8) return kUnknownCoding;
      return SetFrameCoding(
          data, format.formatTag == kTagALaw ? SampleCoding::kALaw : SampleCoding::kMuLaw, 1,
          format.blockAlign);
    case kTagImaAdpcm:
    case kTagMsAdpcm: {
      const SampleCoding coding =
          format.formatTag == kTagImaAdpcm ? SampleCoding::kImaAdpcm : SampleCoding::kMsAdpcm;
      // Any ADPCM refusal is reported as a coding the engine does not convert.
      return DescribeAdpcm(format, extra, extraSize, coding, data) ? nullptr : kUnknownCoding;
    }
    default:
      return kUnknownCoding;
  }
}

bool HoldSamples(int64_t fileLength, uint32_t claimed, SoundData* data) {
  // A zero blockBytes would divide by zero below, and an offset past the file's end leaves no
  // samples.
  if (fileLength < data->offset || data->blockBytes == 0) return false;
  data->byteCount =
      static_cast<uint32_t>(std::min<int64_t>(claimed, fileLength - data->offset));
  const uint32_t blocks = data->byteCount / data->blockBytes;
  uint64_t frames = uint64_t{blocks} * data->framesPerBlock;
  // Only ADPCM has framesPerBlock above 1, so only it counts a cut last block; for whole-sample
  // codings a trailing partial frame is dropped by the division. IMA mono with 256-byte blocks of
  // 505 frames and 600 bytes: 2 blocks give 1010, and the 88 left give 1 + 21 x 8 = 169, so 1179.
  if (data->framesPerBlock > 1) frames += AdpcmFrames(*data, data->byteCount % data->blockBytes);
  // Zero frames and counts past 32 bits are both refused.
  if (frames == 0 || frames > UINT32_MAX) return false;
  data->frameCount = static_cast<uint32_t>(frames);
  return true;
}

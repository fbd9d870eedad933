/*
 * Turns coded samples into interleaved 16-bit integers using integer arithmetic only. Decode
 * checks the range and sends codings of whole samples to DecodeFrames, which seeks to the first
 * frame and either reads 16-bit little-endian samples straight into out or reads up to 16 KiB at a
 * time into bytes_ and converts each sample with DecodeSample. ADPCM codings go to DecodeBlocks,
 * which has LoadBlock decode one whole block into block_ and then copies out the frames asked for;
 * blockIndex_ records which block block_ holds, so reads that stay within one block touch the file
 * once. bytes_ serves as the stretch buffer or as the block buffer, as data_'s framesPerBlock
 * decides.
 */
#include "desktop/sound_files/sound_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/little_endian.h"

namespace {

constexpr uint32_t kStretchBytes = 16384;
constexpr int32_t kSampleMax = 32767;
constexpr int32_t kSampleMin = -32768;

int16_t Clamp16(int64_t value) {
  // Holds any wider result to the signed 16-bit range.
  return static_cast<int16_t>(std::clamp<int64_t>(value, kSampleMin, kSampleMax));
}

// A floating-point sample x 32768, rounded half away from zero and held to
// the 16-bit scale, from its bits: sign, exponent of exponentBits biased
// by bias, mantissa of mantissaBits with its leading 1 unstored.
int16_t FloatSample(uint64_t bits, uint32_t exponentBits, uint32_t mantissaBits) {
  const uint64_t exponentMask = (uint64_t{1} << exponentBits) - 1;
  const auto exponent = static_cast<int32_t>((bits >> mantissaBits) & exponentMask);
  const bool negative = (bits >> (exponentBits + mantissaBits)) & 1;
  const uint64_t fraction = bits & ((uint64_t{1} << mantissaBits) - 1);
  // The exponent bias: 127 for single precision, 1023 for double.
  const int32_t bias = static_cast<int32_t>(exponentMask >> 1);
  if (exponent == static_cast<int32_t>(exponentMask)) {
    // An all-ones exponent with a nonzero fraction is NaN and becomes silence; with a zero
    // fraction it is infinity and becomes full scale.
    return fraction != 0 ? 0 : (negative ? kSampleMin : kSampleMax);  // NaN, infinity
  }
  if (exponent == 0) return 0;  // below 2^-126: far below one step
  const uint64_t mantissa = fraction | uint64_t{1} << mantissaBits;
  // mantissa x 2^(exponent - bias - mantissaBits + 15).
  const int32_t shift = bias + static_cast<int32_t>(mantissaBits) - 15 - exponent;
  // A shift of 0 or less means the magnitude is at least 1.0, so full scale is used; positive
  // values then clamp to 32767.
  int64_t magnitude = kSampleMax + 1;
  // Shifts of 64 or more are undefined in C++, and the value is far below one step anyway.
  if (shift > 63) {
    magnitude = 0;
  } else if (shift > 0) {
    // Adding half of the dropped part before shifting rounds the magnitude half up, so the result
    // rounds half away from zero.
    magnitude = static_cast<int64_t>((mantissa + (uint64_t{1} << (shift - 1))) >> shift);
  }
  return Clamp16(negative ? -magnitude : magnitude);
}

int16_t ALawSample(uint8_t coded) {
  const uint8_t value = coded ^ 0x55;
  const int32_t exponent = (value >> 4) & 7;
  int32_t magnitude = (value & 0x0F) << 4 | 8;
  if (exponent > 0) magnitude = (magnitude | 0x100) << (exponent - 1);
  // In this coding a set top bit gives a positive sample: 0xD5 becomes 0x80 after the XOR and
  // decodes to 8.
  return static_cast<int16_t>(value & 0x80 ? magnitude : -magnitude);
}

int16_t MuLawSample(uint8_t coded) {
  const uint8_t value = static_cast<uint8_t>(~coded);
  const int32_t exponent = (value >> 4) & 7;
  const int32_t magnitude = (((value & 0x0F) << 3) + 0x84) << exponent;
  // The byte is stored inverted: 0xFF and 0x7F both decode to 0.
  return static_cast<int16_t>(value & 0x80 ? 0x84 - magnitude : magnitude - 0x84);
}

constexpr int32_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The step index moves by the nibble's three magnitude bits: small codes step down and large ones
// step up.
constexpr int32_t kImaIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
  int32_t sample;
  int32_t index;

  int16_t Next(uint32_t nibble) {
    const int32_t step = kImaSteps[index];
    // Approximates step x (magnitude + 0.5) / 4 with shifts: the step / 8 term is always added.
    int32_t difference = step >> 3;
    if (nibble & 1) difference += step >> 2;
    if (nibble & 2) difference += step >> 1;
    if (nibble & 4) difference += step;
    sample = Clamp16(nibble & 8 ? sample - difference : sample + difference);
    // The index is kept within the 89 steps.
    index = std::clamp(index + kImaIndexMoves[nibble & 7], 0, 88);
    return static_cast<int16_t>(sample);
  }
};

// One IMA block of size bytes (whole or the file's cut last one) into out.
void DecodeImaBlock(const uint8_t* bytes, uint32_t size, uint32_t channels, uint32_t frames,
                    int16_t* out) {
  // Two states are enough because DescribeAdpcm refuses more than two channels.
  ImaChannel state[2] = {};
  for (uint32_t c = 0; c < channels; ++c) {
    state[c].sample = static_cast<int16_t>(LoadLe16(bytes + 4 * c));
    // A file's index byte may exceed 88, so it is held to the table.
    state[c].index = std::min<int32_t>(bytes[4 * c + 2], 88);
    out[c] = static_cast<int16_t>(state[c].sample);
  }
  // After the headers, each channel's next 8 samples in 4 bytes, low
  // nibble first, channel after channel.
  uint32_t at = 4 * channels;
  // Stops once the frames are done or once a whole group for every channel no longer fits the
  // block's bytes.
  for (uint32_t frame = 1; frame < frames && at + 4 * channels <= size; frame += 8) {
    for (uint32_t c = 0; c < channels; ++c, at += 4) {
      for (uint32_t k = 0; k < 8 && frame + k < frames; ++k) {
        // k / 2 picks the byte and k % 2 picks its low nibble, then its high nibble.
        const uint32_t nibble = (bytes[at + k / 2] >> (4 * (k % 2))) & 0x0F;
        out[(frame + k) * channels + c] = state[c].Next(nibble);
      }
    }
  }
}

constexpr int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                       768, 614, 512, 409, 307, 230, 230, 230};
// Caps the adapted delta so that the largest product, 768 x 2^20, stays within int32.
constexpr int32_t kMostMsDelta = 1 << 20;

struct MsChannel {
  int32_t first;   // the older of the two samples before
  int32_t second;  // the newer
  int32_t delta;
  int32_t coefficient1;
  int32_t coefficient2;

  int16_t Next(uint32_t nibble) {
    // The nibble is read as a signed value from -8 to 7.
    const int32_t signedNibble = nibble & 8 ? static_cast<int32_t>(nibble) - 16 : nibble;
    const int64_t predicted =
        (int64_t{second} * coefficient1 + int64_t{first} * coefficient2) / 256;
    const int16_t sample = Clamp16(predicted + int64_t{signedNibble} * delta);
    first = second;
    second = sample;
    // Delta adapts by the table in 256ths and never falls below 16.
    delta = std::clamp(kMsAdaptation[nibble] * delta / 256, 16, kMostMsDelta);
    return sample;
  }
};

void DecodeMsBlock(const uint8_t* bytes, uint32_t size, const SoundData& data, uint32_t frames,
                   int16_t* out) {
  const uint32_t channels = data.channels;
  MsChannel state[2] = {};
  for (uint32_t c = 0; c < channels; ++c) {
    // A predictor index outside the table falls back to the first pair.
    const uint32_t predictor = bytes[c] < data.predictorCount ? bytes[c] : 0;
    state[c].coefficient1 = data.predictors[predictor][0];
    state[c].coefficient2 = data.predictors[predictor][1];
    // The header holds each channel's predictor byte, then its 16-bit delta, then the newer
    // sample, then the older.
    state[c].delta = std::max(static_cast<int16_t>(LoadLe16(bytes + channels + 2 * c)), int16_t{16});
    state[c].second = static_cast<int16_t>(LoadLe16(bytes + 3 * channels + 2 * c));
    state[c].first = static_cast<int16_t>(LoadLe16(bytes + 5 * channels + 2 * c));
    // The older header sample is the block's first frame and the newer one its second, written
    // only when the block has two frames.
    out[c] = static_cast<int16_t>(state[c].first);
    if (frames > 1) out[channels + c] = static_cast<int16_t>(state[c].second);
  }
  // High nibble first; with two channels the two nibbles of a byte are one
  // frame's.
  uint32_t at = 7 * channels;
  uint32_t sample = 2 * channels;
  for (; sample < frames * channels && at < size; ++sample) {
    // sample starts even, so even samples take the high nibble and odd ones the low nibble and
    // then advance the byte.
    const uint32_t nibble = (bytes[at] >> (sample % 2 ? 0 : 4)) & 0x0F;
    if (sample % 2) ++at;
    out[sample] = state[sample % channels].Next(nibble);
  }
}

}  // namespace

int16_t DecodeSample(SampleCoding coding, uint32_t sampleBytes, const uint8_t* bytes) {
  switch (coding) {
    case SampleCoding::kUnsigned8:
      // 128 is the middle: 0 becomes -32768 and 255 becomes 32512.
      return static_cast<int16_t>((bytes[0] - 128) * 256);
    case SampleCoding::kSignedLe:
      // Keeps the two highest bytes, which come last in little-endian order; for 24-bit these are
      // bytes 1 and 2.
      return static_cast<int16_t>(LoadLe16(bytes + sampleBytes - 2));
    case SampleCoding::kSignedBe:
      return static_cast<int16_t>(sampleBytes == 1 ? bytes[0] << 8 : bytes[0] << 8 | bytes[1]);
    case SampleCoding::kFloatLe:
    case SampleCoding::kFloatBe: {
      uint64_t bits = 0;
      for (uint32_t k = 0; k < sampleBytes; ++k) {
        // Builds the value most significant byte first, so little-endian input is walked from its
        // last byte.
        const uint32_t at = coding == SampleCoding::kFloatLe ? sampleBytes - 1 - k : k;
        bits = bits << 8 | bytes[at];
      }
      // Four bytes are single precision; any other size is taken as double.
      return sampleBytes == 4 ? FloatSample(bits, 8, 23) : FloatSample(bits, 11, 52);
    }
    case SampleCoding::kALaw:
      return ALawSample(bytes[0]);
    case SampleCoding::kMuLaw:
      return MuLawSample(bytes[0]);
    default:
      return 0;
  }
}

bool SoundDecoder::Decode(uint32_t first, uint32_t count, int16_t* out) {
  // The sum is taken in 64 bits so first + count cannot wrap past the check.
  if (uint64_t{first} + count > data_.frameCount) return false;
  if (data_.framesPerBlock > 1) return DecodeBlocks(first, count, out);
  return DecodeFrames(first, count, out);
}

bool SoundDecoder::DecodeFrames(uint32_t first, uint32_t count, int16_t* out) {
  const uint32_t frameBytes = data_.blockBytes;
  if (!SeekFile(file_, data_.offset + int64_t{first} * frameBytes, SeekFrom::kStart)) return false;
  const uint32_t samplesPerFrame = data_.channels;
  // 16-bit samples as most files hold them are read straight into place.
  if (data_.coding == SampleCoding::kSignedLe && data_.sampleBytes == 2) {
    const uint32_t bytes = count * frameBytes;
    auto* raw = reinterpret_cast<uint8_t*>(out);
    if (ReadFromFile(file_, raw, bytes) != bytes) return false;
    // On a big-endian host, each pair of bytes is rebuilt in place as a native sample.
    if constexpr (std::endian::native != std::endian::little) {
      for (uint32_t i = 0; i < count * samplesPerFrame; ++i) {
        out[i] = static_cast<int16_t>(LoadLe16(raw + 2 * i));
      }
    }
    return true;
  }
  if (!bytes_) bytes_.reset(new (std::nothrow) uint8_t[kStretchBytes]);
  if (!bytes_) return false;
  // At least 1, so a frame wider than 16 KiB is refused by the check below rather than looping
  // forever; 8 channels of doubles, 64 bytes a frame, give 256 frames.
  const uint32_t framesPerStretch = std::max<uint32_t>(kStretchBytes / frameBytes, 1);
  const uint32_t sampleBytes = data_.sampleBytes;
  while (count > 0) {
    const uint32_t frames = std::min(count, framesPerStretch);
    if (frames * frameBytes > kStretchBytes) return false;
    if (ReadFromFile(file_, bytes_.get(), frames * frameBytes) != frames * frameBytes) return false;
    const uint8_t* at = bytes_.get();
    for (uint32_t i = 0; i < frames * samplesPerFrame; ++i, at += sampleBytes) {
      *out++ = DecodeSample(data_.coding, sampleBytes, at);
    }
    count -= frames;
  }
  return true;
}

bool SoundDecoder::LoadBlock(uint32_t block) {
  // blockIndex_ is -1 until a block is loaded, so it matches no block at first.
  if (blockIndex_ == block) return true;
  const uint32_t perBlock = data_.framesPerBlock;
  // Both buffers are allocated on the first load and keep the sizes data_ fixes.
  if (!block_) {
    bytes_.reset(new (std::nothrow) uint8_t[data_.blockBytes]);
    block_.reset(new (std::nothrow) int16_t[size_t{perBlock} * data_.channels]);
    if (!bytes_ || !block_) return false;
  }
  const int64_t start = int64_t{block} * data_.blockBytes;
  const auto size = static_cast<uint32_t>(
      std::min<int64_t>(data_.blockBytes, int64_t{data_.byteCount} - start));
  const uint32_t frames = std::min<uint32_t>(perBlock, data_.frameCount - block * perBlock);
  if (!SeekFile(file_, data_.offset + start, SeekFrom::kStart) ||
      ReadFromFile(file_, bytes_.get(), size) != size) {
    return false;
  }
  if (data_.coding == SampleCoding::kImaAdpcm) {
    DecodeImaBlock(bytes_.get(), size, data_.channels, frames, block_.get());
  } else {
    DecodeMsBlock(bytes_.get(), size, data_, frames, block_.get());
  }
  blockIndex_ = block;
  return true;
}

bool SoundDecoder::DecodeBlocks(uint32_t first, uint32_t count, int16_t* out) {
  const uint32_t perBlock = data_.framesPerBlock;
  const uint32_t channels = data_.channels;
  while (count > 0) {
    const uint32_t block = first / perBlock;
    const uint32_t within = first % perBlock;
    const uint32_t frames = std::min(count, perBlock - within);
    if (!LoadBlock(block)) {
      // Forgets the held block, so the next call reads the file again.
      blockIndex_ = -1;
      return false;
    }
    // Copies from the frame within the block, up to the block's end or the frames asked for.
    std::memcpy(out, block_.get() + size_t{within} * channels, size_t{frames} * channels * 2);
    out += size_t{frames} * channels;
    first += frames;
    count -= frames;
  }
  return true;
}

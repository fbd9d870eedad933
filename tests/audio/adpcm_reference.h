#pragma once
// IMA and MS ADPCM worked out from the codings' own tables, apart from the
// engine's decoder: the sample each nibble stands for, and blocks made of a
// signal nibble by nibble as an encoder makes them, with the samples they
// are heard as. Interleaved by channel, as the files hold their frames.

#include <algorithm>
#include <cstdint>
#include <vector>

// The step table and the index moves of IMA ADPCM.
inline constexpr int32_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
inline constexpr int32_t kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8,
                                               -1, -1, -1, -1, 2, 4, 6, 8};

// MS ADPCM's adaptation of its delta, in 256ths, and its seven standard
// predictor pairs (in 256ths, the newer sample's first).
inline constexpr int32_t kMsAdaptTable[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                              768, 614, 512, 409, 307, 230, 230, 230};
inline constexpr int32_t kMsStandardCoefficients[7][2] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

inline int32_t HeldTo16Bits(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -32768, 32767));
}

struct ImaReference {
  int32_t sample = 0;
  int32_t index = 0;

  // The sample the nibble stands for; the step index moves on within the table.
  int16_t Heard(uint32_t nibble) {
    const int32_t step = kImaStepTable[index];
    int32_t difference = step >> 3;
    if (nibble & 4) difference += step;
    if (nibble & 2) difference += step >> 1;
    if (nibble & 1) difference += step >> 2;
    sample = HeldTo16Bits(nibble & 8 ? int64_t{sample} - difference : int64_t{sample} + difference);
    index = std::clamp(index + kImaIndexTable[nibble], 0, 88);
    return static_cast<int16_t>(sample);
  }

  // The nibble nearest the wanted sample, as an encoder picks it.
  uint32_t NibbleFor(int32_t wanted) const {
    int32_t difference = wanted - sample;
    uint32_t nibble = difference < 0 ? 8 : 0;
    difference = difference < 0 ? -difference : difference;
    int32_t step = kImaStepTable[index];
    for (uint32_t bit = 4; bit > 0; bit >>= 1, step >>= 1) {
      if (difference >= step) {
        nibble |= bit;
        difference -= step;
      }
    }
    return nibble;
  }
};

struct MsReference {
  int32_t older = 0;
  int32_t newer = 0;
  int32_t delta = 16;
  int32_t coefficient1 = 256;
  int32_t coefficient2 = 0;

  // Truncated toward zero, as the coding's own decoder divides.
  int32_t Predicted() const { return (newer * coefficient1 + older * coefficient2) / 256; }

  int16_t Heard(uint32_t nibble) {
    const int32_t signedNibble = static_cast<int32_t>(nibble) - (nibble & 8 ? 16 : 0);
    const int32_t sample = HeldTo16Bits(int64_t{Predicted()} + int64_t{signedNibble} * delta);
    older = newer;
    newer = sample;
    delta = std::max(kMsAdaptTable[nibble] * delta / 256, 16);
    return static_cast<int16_t>(sample);
  }

  uint32_t NibbleFor(int32_t wanted) const {
    const int32_t error = wanted - Predicted();
    const int32_t rounded = (error + (error < 0 ? -delta / 2 : delta / 2)) / delta;
    return static_cast<uint32_t>(std::clamp(rounded, -8, 7)) & 0x0F;
  }
};

// Coded bytes and the samples they are heard as.
struct AdpcmCoded {
  std::vector<uint8_t> bytes;
  std::vector<int16_t> heard;
};

inline void PutSample(std::vector<uint8_t>& out, int32_t sample) {
  out.push_back(static_cast<uint8_t>(sample));
  out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(sample) >> 8));
}

// A signal of frames x channels samples that wanders over most of the
// scale at many speeds, each channel its own way.
inline std::vector<int16_t> WanderingSignal(uint32_t frames, uint32_t channels) {
  std::vector<int16_t> signal;
  uint32_t seed = 12345;
  std::vector<int32_t> value(channels, 0);
  for (uint32_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      seed = seed * 1103515245u + 12345u;
      const int32_t reach = 64 << ((i / 300 + c) % 9);  // quiet to loud stretches
      value[c] = std::clamp(value[c] + static_cast<int32_t>((seed >> 16) % (2 * reach + 1)) - reach,
                            -30000, 30000);
      signal.push_back(static_cast<int16_t>(value[c]));
    }
  }
  return signal;
}

// The signal as IMA ADPCM blocks of blockBytes, the last cut to lastBytes
// when it is given: each channel's first sample and step index in its
// header, then 8 samples of each channel in turn in 4 bytes, low nibble
// first. As many frames as the blocks hold are taken from the signal.
inline AdpcmCoded ImaBlocks(const std::vector<int16_t>& signal, uint32_t channels, uint32_t blockBytes,
                            uint32_t blocks, uint32_t lastBytes = 0) {
  AdpcmCoded coded;
  std::vector<ImaReference> state(channels);
  size_t at = 0;  // the signal's next frame
  for (uint32_t b = 0; b < blocks; ++b) {
    const uint32_t bytes = b + 1 == blocks && lastBytes ? lastBytes : blockBytes;
    const uint32_t frames = 1 + (bytes - 4 * channels) / (4 * channels) * 8;
    std::vector<int16_t> block(size_t{frames} * channels);
    for (uint32_t c = 0; c < channels; ++c) {
      state[c].sample = signal[at * channels + c];
      PutSample(coded.bytes, state[c].sample);
      coded.bytes.push_back(static_cast<uint8_t>(state[c].index));
      coded.bytes.push_back(0);
      block[c] = static_cast<int16_t>(state[c].sample);
    }
    for (uint32_t group = 1; group < frames; group += 8) {
      for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t k = 0; k < 8; k += 2) {
          uint8_t byte = 0;
          for (uint32_t half = 0; half < 2; ++half) {
            const size_t frame = group + k + half;
            const uint32_t nibble = state[c].NibbleFor(signal[(at + frame) * channels + c]);
            block[frame * channels + c] = state[c].Heard(nibble);
            byte = static_cast<uint8_t>(byte | nibble << (4 * half));
          }
          coded.bytes.push_back(byte);
        }
      }
    }
    coded.heard.insert(coded.heard.end(), block.begin(), block.end());
    at += frames;
  }
  return coded;
}

// One IMA ADPCM block of one channel from its header and its nibbles.
inline AdpcmCoded ImaBlockOf(int16_t first, uint8_t indexByte, const std::vector<uint8_t>& nibbles) {
  AdpcmCoded coded;
  PutSample(coded.bytes, first);
  coded.bytes.insert(coded.bytes.end(), {indexByte, 0});
  ImaReference state{first, std::min<int32_t>(indexByte, 88)};
  coded.heard.push_back(first);
  for (size_t k = 0; k < nibbles.size(); k += 2) {
    coded.bytes.push_back(static_cast<uint8_t>(nibbles[k] | nibbles[k + 1] << 4));
    coded.heard.push_back(state.Heard(nibbles[k]));
    coded.heard.push_back(state.Heard(nibbles[k + 1]));
  }
  return coded;
}

// The signal as MS ADPCM blocks of blockBytes, block b on predictor
// predictors[b % size] of the pairs given (the file's table): each
// channel's predictor, delta, then its newer and its older first sample,
// channel after channel in each field; then a nibble a sample, the
// channels' in turn, high nibble first.
inline AdpcmCoded MsBlocks(const std::vector<int16_t>& signal, uint32_t channels, uint32_t blockBytes,
                           uint32_t blocks, const std::vector<uint8_t>& predictors,
                           const int32_t (*pairs)[2] = kMsStandardCoefficients) {
  AdpcmCoded coded;
  const uint32_t frames = 2 + (blockBytes - 7 * channels) * 2 / channels;
  size_t at = 0;
  for (uint32_t b = 0; b < blocks; ++b, at += frames) {
    const uint8_t predictor = predictors[b % predictors.size()];
    std::vector<MsReference> state(channels);
    for (uint32_t c = 0; c < channels; ++c) {
      state[c].coefficient1 = pairs[predictor][0];
      state[c].coefficient2 = pairs[predictor][1];
      state[c].delta = 16 + 40 * (b % 5);
      state[c].older = signal[at * channels + c];
      state[c].newer = signal[(at + 1) * channels + c];
    }
    for (uint32_t c = 0; c < channels; ++c) coded.bytes.push_back(predictor);
    for (uint32_t c = 0; c < channels; ++c) PutSample(coded.bytes, state[c].delta);
    for (uint32_t c = 0; c < channels; ++c) PutSample(coded.bytes, state[c].newer);
    for (uint32_t c = 0; c < channels; ++c) PutSample(coded.bytes, state[c].older);
    for (uint32_t c = 0; c < channels; ++c) coded.heard.push_back(static_cast<int16_t>(state[c].older));
    for (uint32_t c = 0; c < channels; ++c) coded.heard.push_back(static_cast<int16_t>(state[c].newer));
    uint8_t byte = 0;
    for (size_t s = 2 * channels; s < size_t{frames} * channels; ++s) {
      MsReference& channel = state[s % channels];
      const uint32_t nibble = channel.NibbleFor(signal[at * channels + s]);
      coded.heard.push_back(channel.Heard(nibble));
      byte = static_cast<uint8_t>(s % 2 == 0 ? nibble << 4 : byte | nibble);
      if (s % 2 == 1) coded.bytes.push_back(byte);
    }
  }
  return coded;
}

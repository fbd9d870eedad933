#pragma once
// SoundDecoder: the samples of a sound file (SoundData) as 16-bit signed
// samples, interleaved by channel, read from any frame on: the effects are
// decoded whole, music a stretch at a time as the mixer asks. In integers
// only (floating-point samples too): the handheld has no floating point of
// its own.

#include <cstdint>
#include <memory>

#include "core/system_files.h"
#include "desktop/sound_files/sound_data.h"

class SoundDecoder {
 public:
  // The file is read, not owned; it must stay open while the decoder is used.
  SoundDecoder(SystemFile* file, const SoundData& data) : file_(file), data_(data) {}

  // count frames from frame first (both within data.frameCount) into out,
  // count x channels samples. False when the file holds fewer bytes than
  // its description says (a file cut while it is read) or for no memory.
  bool Decode(uint32_t first, uint32_t count, int16_t* out);

  const SoundData& Data() const { return data_; }

 private:
  bool DecodeFrames(uint32_t first, uint32_t count, int16_t* out);
  bool DecodeBlocks(uint32_t first, uint32_t count, int16_t* out);
  // Decodes block into block_ unless it is there already.
  bool LoadBlock(uint32_t block);

  SystemFile* file_;
  SoundData data_;
  std::unique_ptr<uint8_t[]> bytes_;     // the coded bytes of a stretch or a block
  std::unique_ptr<int16_t[]> block_;     // one ADPCM block, decoded
  int64_t blockIndex_ = -1;              // the block block_ holds
};

// One sample of a coding that packs whole samples, on the 16-bit scale
// (the coding's sampleBytes bytes at bytes).
int16_t DecodeSample(SampleCoding coding, uint32_t sampleBytes, const uint8_t* bytes);

/*
 * Parses an AIFF or AIFF-C file into SoundData. ReadAiffData checks the FORM header and walks the
 * chunks. ReadCommon takes the channels, frames, bits and rate from the common chunk, and
 * DescribeCoding maps the coding name to a sample coding and its sizes. The sound chunk gives the
 * data's offset and its claimed byte count. A coding fault is held back until the walk ends, so
 * chunk-structure faults come first. HoldSamples then weighs the claimed bytes against the file
 * length, and the frame count is capped by the common chunk's count.
 */
#include "desktop/sound_files/aiff_file.h"

#include <algorithm>
#include <cstring>

#include "desktop/sound_files/sound_file_reader.h"

namespace {

// Channels (2), frames (4), bits (2) and the 10-byte extended rate.
constexpr uint32_t kCommonBytes = 18;
// The 18 common bytes plus the 4-byte coding name.
constexpr uint32_t kCompressedCommonBytes = 22;  // AIFF-C: the coding's name after
constexpr uint32_t kSoundHeaderBytes = 8;        // offset and block size
// Bias of the 80-bit extended exponent.
constexpr int32_t kExponentBias = 16383;

// The whole part of an 80-bit extended number, in integers alone: sign and
// 15-bit exponent, then a 64-bit mantissa whose top bit stands for 1.
uint32_t WholeRate(const uint8_t* extended) {
  // A negative rate gives 0.
  if (extended[0] & 0x80) return 0;
  const int32_t exponent = static_cast<int32_t>(LoadBe16(extended) & 0x7FFF) - kExponentBias;
  const uint64_t mantissa = uint64_t{LoadBe32(extended + 2)} << 32 | LoadBe32(extended + 6);
  if (exponent < 0) return 0;
  if (exponent > 31) return kAiffRateTooHigh;
  // 44100 is stored as exponent 16398, which is 15 after the bias, with mantissa 0xAC44 in its top
  // 16 bits. Shifting right by 63 - 15 = 48 leaves 44100.
  const uint64_t whole = mantissa >> (63 - exponent);
  // At exponent 31 the whole part can reach 2^32 - 1, which is capped to the too-high marker.
  return whole >= kAiffRateTooHigh ? kAiffRateTooHigh : static_cast<uint32_t>(whole);
}

struct AiffCoding {
  const char* name;
  SampleCoding coding;
  uint16_t sampleBytes;  // 0: as the bits say
};

// The AIFF-C codings the engine converts; any other is refused.
constexpr AiffCoding kCodings[] = {
    {"NONE", SampleCoding::kSignedBe, 0}, {"twos", SampleCoding::kSignedBe, 0},
    {"sowt", SampleCoding::kSignedLe, 0}, {"fl32", SampleCoding::kFloatBe, 4},
    {"FL32", SampleCoding::kFloatBe, 4},  {"fl64", SampleCoding::kFloatBe, 8},
    {"FL64", SampleCoding::kFloatBe, 8},  {"alaw", SampleCoding::kALaw, 1},
    {"ALAW", SampleCoding::kALaw, 1},     {"ulaw", SampleCoding::kMuLaw, 1},
    {"ULAW", SampleCoding::kMuLaw, 1},
};

// Null on success, else the fault. Zero channels is refused before the name is looked up.
const char* DescribeCoding(const uint8_t* name, SoundData* data) {
  if (data->channels == 0) return kNoChannels;
  for (const AiffCoding& known : kCodings) {
    if (std::memcmp(name, known.name, 4) != 0) continue;
    data->coding = known.coding;
    data->sampleBytes = known.sampleBytes;
    if (data->sampleBytes == 0) {
      if (data->bits == 0) return kNoBits;
      if (data->bits > 32) return kUnknownCoding;
      // Bits are rounded up to whole bytes: 24 bits gives 3 bytes and 12 bits gives 2.
      data->sampleBytes = static_cast<uint16_t>((data->bits + 7) / 8);
    }
    // One byte reads the same either way round.
    if (data->sampleBytes == 1 && data->coding == SampleCoding::kSignedLe) {
      data->coding = SampleCoding::kSignedBe;
    }
    // One block is one frame, for example 2 channels × 3 bytes = 6 bytes.
    data->blockBytes = uint32_t{data->channels} * data->sampleBytes;
    data->framesPerBlock = 1;
    return nullptr;
  }
  return kUnknownCoding;
}

// The common chunk of size bytes, the reader at its fields; the coding's
// fault is left in *fault.
bool ReadCommon(SoundFileReader& reader, uint32_t size, bool compressed, SoundData* data,
                uint32_t* frames, const char** fault) {
  // Sized for the longer AIFF-C layout, so either layout fits.
  uint8_t fields[kCompressedCommonBytes];
  const uint32_t needed = compressed ? kCompressedCommonBytes : kCommonBytes;
  if (size < needed || size > reader.Remaining()) return false;
  // Any bytes past the fixed fields, such as the AIFF-C coding's name, are skipped so the reader
  // ends at the chunk's end.
  if (!reader.Read(fields, needed) || !reader.Skip(size - needed)) return false;
  data->channels = static_cast<uint16_t>(LoadBe16(fields));
  *frames = LoadBe32(fields + 2);
  data->bits = static_cast<uint16_t>(LoadBe16(fields + 6));
  data->rate = WholeRate(fields + 8);
  // Plain AIFF is read as the coding "NONE".
  const auto* plain = reinterpret_cast<const uint8_t*>("NONE");
  *fault = DescribeCoding(compressed ? fields + kCommonBytes : plain, data);
  // True even when the coding is refused: the caller reports *fault only after the whole walk.
  return true;
}

}  // namespace

const char* ReadAiffData(SystemFile* file, SoundData* data) {
  SoundFileReader reader(file);
  uint8_t form[12];
  // A negative length from the reader means the file cannot be read.
  if (reader.length < 0 || !reader.Read(form, sizeof form)) return kBadAiffChunks;
  if (std::memcmp(form, "FORM", 4) != 0) return kBadAiffChunks;
  // The form type sits in bytes 8 to 11, after the FORM id and size.
  const bool compressed = std::memcmp(form + 8, "AIFC", 4) == 0;
  if (!compressed && std::memcmp(form + 8, "AIFF", 4) != 0) return kBadAiffChunks;
  const char* codingFault = nullptr;
  bool commonFound = false;
  bool soundFound = false;
  uint32_t frames = 0;
  uint32_t claimed = 0;
  // The walk goes on while a whole 8-byte chunk header fits.
  while (reader.Remaining() >= 8) {
    uint8_t chunk[8];
    if (!reader.Read(chunk, sizeof chunk)) return kBadAiffChunks;
    const uint32_t size = LoadBe32(chunk + 4);
    if (std::memcmp(chunk, "COMM", 4) == 0) {
      if (commonFound || !ReadCommon(reader, size, compressed, data, &frames, &codingFault)) {
        return kBadAiffChunks;
      }
      commonFound = true;
    } else if (std::memcmp(chunk, "SSND", 4) == 0) {
      uint8_t header[kSoundHeaderBytes];
      if (soundFound || size < kSoundHeaderBytes || !reader.Read(header, sizeof header)) {
        return kBadAiffChunks;
      }
      soundFound = true;
      const uint32_t offset = LoadBe32(header);
      // The offset counts from the end of the 8-byte sound header.
      data->offset = reader.at + offset;
      // A chunk of size 1008 with offset 0 claims 1000 bytes. An offset past the chunk claims
      // none.
      claimed = offset > size - kSoundHeaderBytes ? 0 : size - kSoundHeaderBytes - offset;
      // A sound chunk running past the end ends the walk without fault. Its claimed count still
      // goes to HoldSamples with the file length.
      if (size - kSoundHeaderBytes > reader.Remaining()) break;
      if (!reader.Skip(size - kSoundHeaderBytes)) return kBadAiffChunks;
    } else if (size > reader.Remaining()) {
      break;
    } else if (!reader.Skip(size)) {
      return kBadAiffChunks;
    }
    // Takes the pad byte after a chunk of odd size.
    if (!reader.SkipPadByte(size)) return kBadAiffChunks;
  }
  if (!commonFound || !soundFound) return kBadAiffChunks;
  if (codingFault) return codingFault;
  // A common chunk that declares zero frames counts as no samples.
  if (!HoldSamples(reader.length, claimed, data) || frames == 0) return kNoSamples;
  // The frames are the fewer of what HoldSamples found and what the common chunk declares.
  data->frameCount = std::min(data->frameCount, frames);
  data->byteCount = data->frameCount * data->blockBytes;
  return nullptr;
}

#include "desktop/sound_files/wave_file.h"

#include <algorithm>
#include <cstring>

#include "core/little_endian.h"
#include "desktop/sound_files/sound_file_reader.h"

namespace {

constexpr size_t kHeaderBytes = 36;
constexpr size_t kFormatExtraBytes = 14;  // skipped after a format chunk that is not 16 bytes
constexpr uint32_t kPlainFormatChunk = 16;
constexpr uint32_t kExtensibleFormatChunk = 40;
// What the engine reads of a format chunk: the most any coding it converts
// needs (MS ADPCM's own table of 32 predictors).
constexpr uint32_t kMostFormatBytes = kPlainFormatChunk + 6 + 4 * kMostAdpcmPredictors;
// The subformat of the extensible form: the coding's tag in its first two
// bytes, then these.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

WaveFormat FieldsOf(const uint8_t* fields) {
  WaveFormat format;
  format.formatTag = LoadLe16(fields);
  format.channels = LoadLe16(fields + 2);
  format.samplesPerSecond = LoadLe32(fields + 4);
  format.averageBytesPerSecond = LoadLe32(fields + 8);
  format.blockAlign = LoadLe16(fields + 12);
  format.bitsPerSample = LoadLe16(fields + 14);
  return format;
}

// The fixed layout's format fields, 20 bytes in: more than one channel is
// two, the bytes a second as the rate and block align make them.
WaveFormat FormatOf(const uint8_t* header) {
  WaveFormat format = FieldsOf(header + 20);
  format.channels = format.channels > 1 ? 2 : 1;
  format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
  return format;
}

// The coding of a format chunk of size bytes, the reader at its fields;
// its fault is left in *fault.
bool ReadFormatChunk(SoundFileReader& reader, uint32_t size, SoundData* data,
                     const char** fault) {
  uint8_t fields[kMostFormatBytes];
  if (size < kPlainFormatChunk || size > reader.Remaining()) return false;
  const uint32_t taken = std::min(size, kMostFormatBytes);
  if (!reader.Read(fields, taken) || !reader.Skip(size - taken)) return false;
  WaveFormat format = FieldsOf(fields);
  const uint8_t* subformat = fields + 24;
  const bool extensible = format.formatTag == kWaveFormatExtensible && taken >= kExtensibleFormatChunk;
  if (extensible && std::memcmp(subformat + 2, kSubformatTail, sizeof kSubformatTail) == 0) {
    format.formatTag = LoadLe16(subformat);
  }
  *fault = DescribeWaveCoding(format, fields + kPlainFormatChunk, taken - kPlainFormatChunk, data);
  data->channelMask = extensible ? LoadLe32(fields + 20) : 0;
  return true;
}

}  // namespace

bool ReadWaveFileHeader(SystemFile* file, WaveFileHeader* header) {
  SoundFileReader reader(file);
  uint8_t head[kHeaderBytes];
  if (!reader.Read(head, sizeof head)) return false;
  if (LoadLe32(head + 16) != kPlainFormatChunk) {
    uint8_t extra[kFormatExtraBytes];
    if (!reader.Read(extra, sizeof extra)) return false;
  }
  uint8_t chunk[8];
  if (!reader.Read(chunk, sizeof chunk)) return false;
  if (std::memcmp(chunk, "fact", 4) == 0) {
    // Skipped whatever its size; a size past the end leaves no next chunk.
    if (!reader.Skip(LoadLe32(chunk + 4))) return false;
    if (!reader.Read(chunk, sizeof chunk)) return false;
  }
  if (std::memcmp(chunk, "data", 4) != 0) return false;
  const uint32_t dataSize = LoadLe32(chunk + 4);
  if (dataSize > kWaveDataCap || dataSize > reader.Remaining()) return false;
  header->format = FormatOf(head);
  header->dataSize = dataSize;
  header->dataOffset = reader.at;
  return true;
}

const char* ReadWaveData(SystemFile* file, SoundData* data) {
  SoundFileReader reader(file);
  uint8_t riff[12];
  if (reader.length < 0 || !reader.Read(riff, sizeof riff)) return kBadWaveChunks;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return kBadWaveChunks;
  }
  bool formatFound = false;
  bool dataFound = false;
  const char* codingFault = nullptr;
  uint32_t claimed = 0;
  // Every chunk to the end of the file; each pass moves on by a whole chunk
  // header at least, so the walk ends.
  while (reader.Remaining() >= 8) {
    uint8_t chunk[8];
    if (!reader.Read(chunk, sizeof chunk)) return kBadWaveChunks;
    const uint32_t size = LoadLe32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // A second one would leave it to each reader which one counts.
      if (formatFound || !ReadFormatChunk(reader, size, data, &codingFault)) return kBadWaveChunks;
      formatFound = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (dataFound) return kBadWaveChunks;
      dataFound = true;
      data->offset = reader.at;
      claimed = size;
      // Samples to the end of the file, as a stream written without knowing
      // its size claims them.
      if (size > reader.Remaining()) break;
      if (!reader.Skip(size)) return kBadWaveChunks;
    } else if (size > reader.Remaining()) {
      break;
    } else if (!reader.Skip(size)) {
      return kBadWaveChunks;
    }
    if (!reader.SkipPadByte(size)) return kBadWaveChunks;
  }
  if (!formatFound || !dataFound) return kBadWaveChunks;
  if (codingFault) return codingFault;
  return HoldSamples(reader.length, claimed, data) ? nullptr : kNoSamples;
}

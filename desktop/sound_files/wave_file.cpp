#include "desktop/sound_files/wave_file.h"

#include <cstring>

#include "core/little_endian.h"
#include "desktop/sound_files/sound_file_reader.h"

namespace {

constexpr size_t kHeaderBytes = 36;
constexpr size_t kFormatExtraBytes = 14;  // skipped after a format chunk that is not 16 bytes
constexpr uint32_t kPlainFormatChunk = 16;
constexpr uint32_t kExtensibleFormatChunk = 40;
// The subformat of the extensible form: the coding's tag in its first two
// bytes, then these.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

WaveFormat FormatOf(const uint8_t* header) {
  WaveFormat format;
  format.formatTag = kWaveFormatPcm;
  format.channels = LoadLe16(header + 22) > 1 ? 2 : 1;
  format.samplesPerSecond = LoadLe32(header + 24);
  format.blockAlign = LoadLe16(header + 32);
  format.bitsPerSample = LoadLe16(header + 34);
  format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
  return format;
}

// The fields of a format chunk of size bytes, as they stand.
bool ReadFormatChunk(SoundFileReader& reader, uint32_t size, WaveFormat* format) {
  uint8_t fields[kExtensibleFormatChunk];
  if (size < kPlainFormatChunk || size > reader.Remaining()) return false;
  const uint32_t taken = size >= kExtensibleFormatChunk ? kExtensibleFormatChunk : kPlainFormatChunk;
  if (!reader.Read(fields, taken) || !reader.Skip(size - taken)) return false;
  format->formatTag = LoadLe16(fields);
  format->channels = LoadLe16(fields + 2);
  format->samplesPerSecond = LoadLe32(fields + 4);
  format->averageBytesPerSecond = LoadLe32(fields + 8);
  format->blockAlign = LoadLe16(fields + 12);
  format->bitsPerSample = LoadLe16(fields + 14);
  const uint8_t* subformat = fields + 24;
  if (format->formatTag == kWaveFormatExtensible && taken == kExtensibleFormatChunk &&
      std::memcmp(subformat + 2, kSubformatTail, sizeof kSubformatTail) == 0) {
    format->formatTag = LoadLe16(subformat);
  }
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
  return true;
}

bool ReadWaveChunks(SystemFile* file, WaveChunks* chunks) {
  SoundFileReader reader(file);
  uint8_t riff[12];
  if (!reader.Read(riff, sizeof riff)) return false;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
  WaveFormat format;
  bool formatFound = false;
  // Each pass moves on by a whole chunk header at least, so the walk ends.
  for (;;) {
    uint8_t chunk[8];
    if (!reader.Read(chunk, sizeof chunk)) return false;
    const uint32_t size = LoadLe32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      chunks->format = format;
      chunks->dataSize = size;
      return formatFound;
    }
    if (std::memcmp(chunk, "fmt ", 4) != 0) {
      if (!reader.Skip(size)) return false;
      continue;
    }
    // A second format chunk would leave it to each reader which one counts.
    if (formatFound || !ReadFormatChunk(reader, size, &format)) return false;
    formatFound = true;
  }
}

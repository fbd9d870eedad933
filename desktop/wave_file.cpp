#include "desktop/wave_file.h"

#include <cstring>

#include "core/little_endian.h"
namespace {

constexpr size_t kHeaderBytes = 36;
constexpr size_t kFormatExtraBytes = 14;  // skipped after a format chunk that is not 16 bytes
constexpr uint32_t kPlainFormatChunk = 16;

// The file with the position reached from its start, which the file layer
// does not tell.
struct WaveReader {
  SystemFile* file;
  int64_t at = 0;

  bool ReadExactly(void* to, uint32_t count) {
    const bool read = ReadFromFile(file, to, count) == count;
    at += count;
    return read;
  }

  bool Skip(uint32_t count) {
    at += count;
    return SeekFile(file, count, SeekFrom::kCurrent);
  }

  // Bytes between the position and the end of the file; -1 when unknown.
  int64_t RemainingBytes() const {
    const int64_t length = FileLength(file);
    return length < 0 ? -1 : length - at;
  }
};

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

}  // namespace

bool ReadWaveFileHeader(SystemFile* file, WaveFileHeader* header) {
  WaveReader reader{file};
  uint8_t head[kHeaderBytes];
  if (!reader.ReadExactly(head, sizeof head)) return false;
  if (LoadLe32(head + 16) != kPlainFormatChunk) {
    uint8_t extra[kFormatExtraBytes];
    if (!reader.ReadExactly(extra, sizeof extra)) return false;
  }
  uint8_t chunk[8];
  if (!reader.ReadExactly(chunk, sizeof chunk)) return false;
  if (std::memcmp(chunk, "fact", 4) == 0) {
    // Skipped whatever its size; a size past the end leaves no next chunk.
    if (!reader.Skip(LoadLe32(chunk + 4))) return false;
    if (!reader.ReadExactly(chunk, sizeof chunk)) return false;
  }
  if (std::memcmp(chunk, "data", 4) != 0) return false;
  const uint32_t dataSize = LoadLe32(chunk + 4);
  if (dataSize > kWaveDataCap || dataSize > reader.RemainingBytes()) return false;
  header->format = FormatOf(head);
  header->dataSize = dataSize;
  return true;
}

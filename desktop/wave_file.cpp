#include "desktop/wave_file.h"

#include <sys/stat.h>

#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 36;
constexpr size_t kFormatExtraBytes = 14;  // skipped after a format chunk that is not 16 bytes
constexpr uint32_t kPlainFormatChunk = 16;

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t Read32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

bool ReadExactly(std::FILE* file, void* to, size_t count) {
  return std::fread(to, 1, count, file) == count;
}

// Bytes between the current position and the end of file; -1 when unknown.
int64_t RemainingBytes(std::FILE* file) {
  struct stat info {};
  const long at = std::ftell(file);
  if (at < 0 || fstat(fileno(file), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size) - at;
}

WaveFormat FormatOf(const uint8_t* header) {
  WaveFormat format;
  format.formatTag = kWaveFormatPcm;
  format.channels = Read16(header + 22) > 1 ? 2 : 1;
  format.samplesPerSecond = Read32(header + 24);
  format.blockAlign = Read16(header + 32);
  format.bitsPerSample = Read16(header + 34);
  format.averageBytesPerSecond = format.samplesPerSecond * format.blockAlign;
  return format;
}

}  // namespace

bool ReadWaveFileHeader(std::FILE* file, WaveFileHeader* header) {
  uint8_t head[kHeaderBytes];
  if (!ReadExactly(file, head, sizeof head)) return false;
  if (Read32(head + 16) != kPlainFormatChunk) {
    uint8_t extra[kFormatExtraBytes];
    if (!ReadExactly(file, extra, sizeof extra)) return false;
  }
  uint8_t chunk[8];
  if (!ReadExactly(file, chunk, sizeof chunk)) return false;
  if (std::memcmp(chunk, "fact", 4) == 0) {
    // Skipped whatever its size; a size past the end leaves no next chunk.
    if (std::fseek(file, static_cast<long>(Read32(chunk + 4)), SEEK_CUR) != 0) return false;
    if (!ReadExactly(file, chunk, sizeof chunk)) return false;
  }
  if (std::memcmp(chunk, "data", 4) != 0) return false;
  const uint32_t dataSize = Read32(chunk + 4);
  if (dataSize > kWaveDataCap || dataSize > RemainingBytes(file)) return false;
  header->format = FormatOf(head);
  header->dataSize = dataSize;
  return true;
}

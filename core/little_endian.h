#pragma once
// Little-endian integers in byte buffers: every file format of the engine
// (archives, channels, BMP, WAV) stores them lowest byte first.

#include <cstdint>

// The unsigned value of n bytes (at most 4), lowest byte first.
inline uint32_t LoadLittleEndian(const uint8_t* bytes, uint32_t n) {
  uint32_t value = 0;
  for (uint32_t i = n; i > 0; --i) value = value << 8 | bytes[i - 1];
  return value;
}

inline uint16_t LoadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(LoadLittleEndian(bytes, 2));
}

inline uint32_t LoadLe32(const uint8_t* bytes) { return LoadLittleEndian(bytes, 4); }

inline void StoreLe16(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLe32(uint8_t* bytes, uint32_t value) {
  StoreLe16(bytes, value);
  StoreLe16(bytes + 2, value >> 16);
}

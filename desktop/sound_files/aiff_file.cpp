#include "desktop/sound_files/aiff_file.h"

#include <cstring>

#include "desktop/sound_files/sound_file_reader.h"

namespace {

constexpr uint32_t kCommonBytes = 18;
constexpr int32_t kExponentBias = 16383;

uint32_t LoadBe16(const uint8_t* bytes) { return uint32_t{bytes[0]} << 8 | bytes[1]; }

uint32_t LoadBe32(const uint8_t* bytes) { return LoadBe16(bytes) << 16 | LoadBe16(bytes + 2); }

// The whole part of an 80-bit extended number, in integers alone: sign and
// 15-bit exponent, then a 64-bit mantissa whose top bit stands for 1.
uint32_t WholeRate(const uint8_t* extended) {
  if (extended[0] & 0x80) return 0;
  const int32_t exponent = static_cast<int32_t>(LoadBe16(extended) & 0x7FFF) - kExponentBias;
  const uint64_t mantissa = uint64_t{LoadBe32(extended + 2)} << 32 | LoadBe32(extended + 6);
  if (exponent < 0) return 0;
  if (exponent > 31) return kAiffRateTooHigh;
  const uint64_t whole = mantissa >> (63 - exponent);
  return whole >= kAiffRateTooHigh ? kAiffRateTooHigh : static_cast<uint32_t>(whole);
}

}  // namespace

bool ReadAiffCommon(SystemFile* file, AiffCommon* common) {
  SoundFileReader reader(file);
  uint8_t form[12];
  if (reader.length < 0 || !reader.Read(form, sizeof form)) return false;
  if (std::memcmp(form, "FORM", 4) != 0) return false;
  if (std::memcmp(form + 8, "AIFF", 4) != 0 && std::memcmp(form + 8, "AIFC", 4) != 0) return false;
  bool commonFound = false;
  bool soundFound = false;
  while (!commonFound || !soundFound) {
    uint8_t chunk[8];
    if (!reader.Read(chunk, sizeof chunk)) return false;
    const int64_t next = reader.at + LoadBe32(chunk + 4);
    if (std::memcmp(chunk, "SSND", 4) == 0) soundFound = true;
    if (std::memcmp(chunk, "COMM", 4) == 0) {
      uint8_t fields[kCommonBytes];
      if (commonFound || next - reader.at < kCommonBytes || next > reader.length) return false;
      if (!reader.Read(fields, sizeof fields)) return false;
      common->channels = static_cast<uint16_t>(LoadBe16(fields));
      common->bits = static_cast<uint16_t>(LoadBe16(fields + 6));
      common->rate = WholeRate(fields + 8);
      commonFound = true;
    }
    if ((!commonFound || !soundFound) && !reader.MoveTo(next)) return false;
  }
  return true;
}

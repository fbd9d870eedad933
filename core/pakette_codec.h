#pragma once
// PaketteCodec: turns the raw bytes of one archive member into its stored
// form (a 4-byte little-endian size, then an LZO1X stream) and back.

#include <cstdint>

class PaketteCodec {
 public:
  // Largest member the decoder accepts; a size field above it is corrupt.
  static constexpr int32_t kMaxMemberSize = 256 * 1024 * 1024;

  uint8_t* output = nullptr;
  int32_t outputLength = 0;
  int32_t mode = 1;

  PaketteCodec() = default;
  PaketteCodec(const PaketteCodec&) = delete;
  PaketteCodec& operator=(const PaketteCodec&) = delete;
  ~PaketteCodec() { Reset(); }

  void Reset();
  // Decodes one stored member into output. Returns outputLength, 0 on a
  // decoding error (see Failed: a member of size 0 also gives 0).
  int32_t Decode(const uint8_t* input, int32_t length);
  // Builds one stored member of the raw bytes into output; returns its
  // stored length, 0 when memory cannot be had.
  int32_t Encode(const uint8_t* input, int32_t length);
  // The last Decode or Encode did not produce a complete result (for
  // Decode: an error, or fewer bytes than the member's size field names).
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

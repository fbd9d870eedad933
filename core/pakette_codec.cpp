#include "core/pakette_codec.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <new>

#include "core/little_endian.h"

namespace {

bool LzoReady() {
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

}  // namespace

void PaketteCodec::Reset() {
  delete[] output;
  output = nullptr;
  outputLength = 0;
}

int32_t PaketteCodec::Decode(const uint8_t* input, int32_t length) {
  Reset();
  failed_ = true;
  if (!input || length < 4 || !LzoReady()) return 0;
  // The size field is untrusted: checked before anything is allocated. An
  // LZO1X stream cannot make more than 255 bytes of one of its own bytes, so
  // a size beyond that names a corrupt member.
  const int32_t size = static_cast<int32_t>(LoadLe32(input));
  const int64_t mostPossible = int64_t{length - 4} * 256 + 64;
  if (size < 0 || size > kMaxMemberSize || size > mostPossible) return 0;
  output = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1];
  if (!output) return 0;
  lzo_uint produced = static_cast<lzo_uint>(size);
  const int result = lzo1x_decompress_safe(input + 4, static_cast<lzo_uint>(length - 4), output,
                                           &produced, nullptr);
  outputLength = static_cast<int32_t>(produced);
  if (result != LZO_E_OK) return 0;
  // A stream that ends early still decodes, but the member is incomplete.
  failed_ = outputLength != size;
  return outputLength;
}

int32_t PaketteCodec::Encode(const uint8_t* input, int32_t length) {
  Reset();
  failed_ = true;
  if (length < 0 || (length > 0 && !input) || !LzoReady()) return 0;
  // LZO1X-1's worst case: the input plus a sixteenth, 64 and 3 bytes.
  const size_t room = static_cast<size_t>(length) + static_cast<size_t>(length) / 16 + 64 + 3;
  output = new (std::nothrow) uint8_t[room + 4];
  uint8_t* work = new (std::nothrow) uint8_t[LZO1X_1_MEM_COMPRESS];
  if (!output || !work) {
    delete[] work;
    Reset();
    return 0;
  }
  static const uint8_t kNothing = 0;
  lzo_uint packed = static_cast<lzo_uint>(room);
  const int result = lzo1x_1_compress(length > 0 ? input : &kNothing,
                                      static_cast<lzo_uint>(length), output + 4, &packed, work);
  delete[] work;
  if (result != LZO_E_OK || packed > room) {
    Reset();
    return 0;
  }
  StoreLe32(output, static_cast<uint32_t>(length));
  outputLength = static_cast<int32_t>(packed) + 4;
  failed_ = false;
  return outputLength;
}

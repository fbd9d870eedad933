// The HTTP header scanner at random splits of a response against one pass
// over it: the body starts at the same byte, and the status and the length
// read the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/http_header_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t step = data[0];
  const uint8_t* response = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  HttpHeaderScanner whole;
  const uint32_t header = whole.Scan(response, length);

  HttpHeaderScanner parts;
  uint32_t at = 0;
  uint32_t body = length;
  bool found = false;
  for (uint32_t i = 0; at < length; ++i) {
    const uint32_t take = std::min<uint32_t>(1 + (step * (i + 1)) % 97, length - at);
    const uint32_t skipped = parts.Scan(response + at, take);
    if (!found && skipped < take) {
      body = at + skipped;
      found = true;
    }
    at += take;
  }
  if (parts.Ended() != whole.Ended() || parts.Succeeded() != whole.Succeeded() ||
      parts.HasLength() != whole.HasLength() || parts.Length() != whole.Length() ||
      parts.LengthUnreadable() != whole.LengthUnreadable()) {
    std::abort();
  }
  if (whole.Ended() ? body != header : header != length) std::abort();
  return 0;
}

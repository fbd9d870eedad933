#include "net/http_header_scanner.h"

uint32_t HttpHeaderScanner::Scan(const uint8_t* bytes, uint32_t count) {
  if (ended_) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (bytes[i] == '\r') continue;
    if (bytes[i] != '\n') {
      lineEnds_ = 0;
      continue;
    }
    if (++lineEnds_ == 2) {
      ended_ = true;
      return i + 1;
    }
  }
  return count;
}

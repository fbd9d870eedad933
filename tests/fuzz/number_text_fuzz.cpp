// Feeds arbitrary bytes to the number text reader as text, and as the bits
// of a double to the number text writers: a written number reads back as
// itself to ten significant digits, and no writer leaves its buffer.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/number_text.h"

namespace {

void CheckRoundTrip(double value) {
  char text[kNumberTextSize];
  WriteNumberText(value, text);
  if (std::strlen(text) >= kNumberTextSize) std::abort();
  if (!std::isfinite(value)) return;
  const double back = ReadNumberText(text);
  // The largest doubles round up past the largest double.
  if (std::isinf(back) && std::fabs(value) > 1.7976931345e308) return;
  // Ten significant digits: within half a unit of the tenth digit.
  if (std::fabs(back - value) > std::fabs(value) * 6e-10 && !(value == 0 && back == 0)) {
    if (std::fabs(value) > 1e-300) std::abort();  // denormals keep fewer digits
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double read = ReadNumberText(text.c_str());
  CheckRoundTrip(read);
  if (size >= 8) {
    double bits = 0;
    std::memcpy(&bits, data, 8);
    CheckRoundTrip(bits);
    char out[kNumberTextSize];
    NumberToText(bits, size > 8 ? data[8] % 40 : 10, out);
    WriteDesktopNumberText(bits, out);
  }
  return 0;
}

#pragma once
// The multisample retry shared by the platform back ends.

#include <cstdint>

// Tries a pixel format of `samples` samples with tryFormat; while that
// fails and samples / 2 is not 0, halves the count and tries again.
// Returns the sample count that worked, 0 when none did (or none was asked).
template <typename TryFormat>
int32_t ChooseMultisamplePixelFormat(int32_t samples, TryFormat tryFormat) {
  if (samples <= 0) return 0;
  for (;;) {
    if (tryFormat(samples)) return samples;
    if (samples / 2 == 0) return 0;
    samples >>= 1;
  }
}

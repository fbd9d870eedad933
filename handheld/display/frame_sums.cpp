/*
 * Sums each frame's RGB565 pixels, low byte before high, and writes one numbered line per frame,
 * flushed at once; after the first failed write or flush it writes nothing more and calls
 * onFailure_.
 */
#include "handheld/display/frame_sums.h"

#include <cinttypes>

uint64_t FrameSum(const uint16_t* pixels, int32_t count) {
  uint64_t sum = 0xCBF29CE484222325ull;
  for (int32_t i = 0; i < count; ++i) {
    for (uint32_t byte : {pixels[i] & 0xFFu, uint32_t{pixels[i]} >> 8}) {
      sum = (sum ^ byte) * 0x100000001B3ull;
    }
  }
  return sum;
}

void FrameSums::ShowFrame(const uint16_t* pixels) {
  if (failed_) return;
  const bool written = std::fprintf(out_, "%06" PRId32 " %016" PRIx64 "\n", ++shown_,
                                    FrameSum(pixels, kDisplayWidth * kDisplayHeight)) > 0 &&
                       std::fflush(out_) == 0;
  if (written) return;
  failed_ = true;
  if (onFailure_) onFailure_();
}

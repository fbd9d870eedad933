/*
 * Decides from a header's claimed size whether a picture may be decoded. It checks the fixed pixel
 * bound first, then the caller's room, and prints the reason for any refusal.
 */
#include "desktop/image/image_size_limit.h"

#include <cinttypes>
#include <cstdio>

bool AcceptImageSize(const char* name, int64_t width, int64_t height, const ImageRoom* room) {
  // Width is compared with the bound divided by height, so width x height is never formed and
  // cannot overflow.
  if (width < 0 || height < 0 || (height != 0 && width > kMaxImagePixels / height)) {
    std::printf("File %s is too large: %" PRId64 " x %" PRId64 " pixels (at most %" PRId64 ").\n",
                name ? name : "", width, height, kMaxImagePixels);
    return false;
  }
  if (room && !room->Fits(width, height)) {
    std::printf("File %s is too large: %" PRId64 " x %" PRId64 " pixels (no room left for it).\n",
                name ? name : "", width, height);
    return false;
  }
  return true;
}

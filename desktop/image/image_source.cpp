/*
 * Reads copy out of a borrowed byte block. The position never passes the size, so size minus
 * position cannot wrap.
 */
#include "desktop/image/image_source.h"

#include <cstring>

bool MemoryImageSource::Read(void* destination, size_t count) {
  if (count > size_ - position_) return false;
  if (count > 0) std::memcpy(destination, bytes_ + position_, count);
  position_ += count;
  return true;
}

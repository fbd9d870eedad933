/*
 * Adapts the core's file calls to the image source and sink interfaces, splitting transfers into
 * chunks of at most 2^30 bytes; the source tracks its position so Remaining can bound what a
 * decoder asks to read.
 */
#include "desktop/image/image_file.h"

#include <algorithm>

bool ImageFileSource::Open(const char* path) {
  Close();
  file_ = OpenFileForSharedReading(path);
  if (!file_) return false;
  length_ = FileLength(file_);
  position_ = 0;
  // A negative length counts as unreadable; closing again leaves IsOpen false.
  if (length_ < 0) {
    Close();
    return false;
  }
  return true;
}

void ImageFileSource::Close() {
  CloseFile(file_);
  file_ = nullptr;
  length_ = 0;
  position_ = 0;
}

bool ImageFileSource::Read(void* destination, size_t count) {
  if (!file_) return false;
  // The file layer moves at most 32 bits of bytes a call.
  uint8_t* out = static_cast<uint8_t*>(destination);
  while (count > 0) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
    const uint32_t got = ReadFromFile(file_, out, chunk);
    // Counted before the check so Remaining also reflects a short read.
    position_ += got;
    if (got != chunk) return false;
    out += got;
    count -= got;
  }
  return true;
}

bool ImageFileSink::Create(const char* path) { return file_.Begin(path); }

bool ImageFileSink::Write(const void* data, size_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
    if (!file_.Write(from, chunk)) return false;
    from += chunk;
    count -= chunk;
  }
  return true;
}

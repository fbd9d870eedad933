#include "desktop/image/image_file.h"

#include <algorithm>

bool ImageFileSource::Open(const char* path) {
  Close();
  file_ = OpenFileForSharedReading(path);
  if (!file_) return false;
  length_ = FileLength(file_);
  position_ = 0;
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
    position_ += got;
    if (got != chunk) return false;
    out += got;
    count -= got;
  }
  return true;
}

bool ImageFileSink::Create(const char* path) {
  Close();
  std::remove(path);
  file_ = std::fopen(path, "w+b");
  return file_ != nullptr;
}

bool ImageFileSink::Close() {
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

bool ImageFileSink::Write(const void* data, size_t count) {
  if (!file_) return false;
  if (count == 0) return true;
  return std::fwrite(data, 1, count, file_) == count;
}

#include "desktop/image/image_file.h"

bool ImageFileSource::Open(const char* path) {
  Close();
  file_ = std::fopen(path, "rb");
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    Close();
    return false;
  }
  const long end = std::ftell(file_);
  if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    Close();
    return false;
  }
  length_ = end;
  position_ = 0;
  return true;
}

void ImageFileSource::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  length_ = 0;
  position_ = 0;
}

bool ImageFileSource::Read(void* destination, size_t count) {
  if (!file_) return false;
  if (count == 0) return true;
  const size_t got = std::fread(destination, 1, count, file_);
  position_ += static_cast<int64_t>(got);
  return got == count;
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

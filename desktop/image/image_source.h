#pragma once
// Where the image readers take their bytes from: an open file, or a block of
// memory (archive members, tests, the fuzzer).

#include <cstddef>
#include <cstdint>

class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // Reads exactly count bytes; false when fewer could be read.
  virtual bool Read(void* destination, size_t count) = 0;
  // The whole length of the file; every size in it is checked against this.
  virtual int64_t Length() const = 0;
  // Bytes between the read position and the end.
  virtual int64_t Remaining() const = 0;
};

class MemoryImageSource final : public ImageSource {
 public:
  MemoryImageSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool Read(void* destination, size_t count) override;
  int64_t Length() const override { return static_cast<int64_t>(size_); }
  int64_t Remaining() const override { return static_cast<int64_t>(size_ - position_); }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

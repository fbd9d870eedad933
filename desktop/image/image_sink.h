#pragma once
// Where the image writers put their bytes.

#include <cstddef>

class ImageSink {
 public:
  virtual ~ImageSink() = default;
  // Writes all count bytes; false when they could not all be written.
  virtual bool Write(const void* data, size_t count) = 0;
};

/*
 * Keeps an image's pixel buffer. Sizing reuses the buffer when its capacity suffices and otherwise
 * frees and reallocates it. Emptying frees it and zeroes every field, and the destructor empties.
 */
#include "desktop/image/rgba_image.h"

#include <cstring>
#include <new>
#include <utility>

RgbaImage::~RgbaImage() { EmptyImage(*this); }

bool SizeImage(RgbaImage& image, int32_t width, int32_t height) {
  if (!SizeImageUncleared(image, width, height)) return false;
  const int64_t bytes = int64_t{width} * height * 4;
  if (bytes > 0) std::memset(image.pixels, 0, static_cast<size_t>(bytes));
  return true;
}

bool SizeImageUncleared(RgbaImage& image, int32_t width, int32_t height) {
  if (width < 0 || height < 0) {
    EmptyImage(image);
    return false;
  }
  const int64_t bytes = int64_t{width} * height * 4;
  // A smaller size keeps the old buffer: 4 x 4 after 8 x 8 reuses the 256-byte buffer, and
  // capacity stays 256.
  if (image.capacity < bytes) {
    // Freeing first means that a failed allocation leaves the image empty, with capacity 0.
    EmptyImage(image);
    image.pixels = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    if (!image.pixels) return false;
    image.capacity = bytes;
  }
  image.width = width;
  image.height = height;
  return true;
}

void EmptyImage(RgbaImage& image) {
  delete[] image.pixels;
  image.pixels = nullptr;
  image.width = 0;
  image.height = 0;
  image.capacity = 0;
}

void SwapImages(RgbaImage& a, RgbaImage& b) {
  std::swap(a.width, b.width);
  std::swap(a.height, b.height);
  std::swap(a.pixels, b.pixels);
  std::swap(a.capacity, b.capacity);
}

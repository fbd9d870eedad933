#pragma once
// RgbaImage: a decoded picture, 8-bit red, green, blue and alpha per pixel,
// rows from the top. The readers hand it to the texture builders.

#include <cstdint>

struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* pixels = nullptr;  // width * height * 4 bytes, rows back to back
  // Bytes allocated. 64-bit: a 32767 x 32767 picture needs more than 2^31.
  int64_t capacity = 0;

  RgbaImage() = default;
  RgbaImage(const RgbaImage&) = delete;
  RgbaImage& operator=(const RgbaImage&) = delete;
  ~RgbaImage();

  uint8_t* PixelAt(int32_t x, int32_t y) { return pixels + (int64_t{y} * width + x) * 4; }
  const uint8_t* PixelAt(int32_t x, int32_t y) const {
    return pixels + (int64_t{y} * width + x) * 4;
  }
};

// Sizes the image to width x height with every byte 0. The buffer grows to
// exactly the bytes needed and never shrinks. False, with the image emptied,
// for a negative size or when the memory cannot be had.
bool SizeImage(RgbaImage& image, int32_t width, int32_t height);

// The same, but the bytes are left as they are: for a caller that writes
// every one of them.
bool SizeImageUncleared(RgbaImage& image, int32_t width, int32_t height);

// Frees the buffer; all four fields become 0.
void EmptyImage(RgbaImage& image);

// Exchanges the contents of two images (buffers included).
void SwapImages(RgbaImage& a, RgbaImage& b);

// Colour keys are colours 0x00BBGGRR; -1 is "no key".
inline constexpr int32_t kNoColorKey = -1;
inline constexpr int32_t kDefaultSpriteKey = 0x8000FF;

constexpr bool MatchesColorKey(int32_t key, uint8_t r, uint8_t g, uint8_t b) {
  return key != kNoColorKey && (r | g << 8 | b << 16) == key;
}

// Stores an opaque pixel, or (0, 0, 0, 0) when it matches the key.
inline void StoreKeyedPixel(uint8_t* rgba, uint8_t r, uint8_t g, uint8_t b, int32_t key) {
  const bool keyed = MatchesColorKey(key, r, g, b);
  rgba[0] = keyed ? 0 : r;
  rgba[1] = keyed ? 0 : g;
  rgba[2] = keyed ? 0 : b;
  rgba[3] = keyed ? 0 : 255;
}

/*
 * Builds and manages SoftImages. Each producer gets both upper-memory blocks through Allocate,
 * fills the RGB565 pixels and sets a row's flag when that row holds the key colour: conversion
 * from an RGBA picture, the screen grabs, copy, transpose, rotation and the marker. hasKeyPixels
 * is the OR of the row flags. When it ends 0, the conversion and the rect grab switch the key to
 * 0xFFFF. Blocks go back only through FreeSoftImage, and SoftImageRoom asks ahead whether a
 * picture's blocks would fit.
 */
#include "handheld/graphics/soft_image.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "desktop/image/read_image_file.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/upper_memory.h"

namespace {

// The largest side an int16_t holds; grabs and rotations refuse anything larger.
constexpr int32_t kLargestSide = 32767;

void OutOfMemory() { std::printf("Out of memory\n"); }

// Both buffers for w x h; false (nothing held) when either cannot be had.
bool Allocate(SoftImage& image, int32_t w, int32_t h) {
  // Asked for in the order SoftImageBlocks lists them: pixels, then row flags.
  SoftImageBlocks blocks;
  if (!SoftImageBlocksOf(w, h, blocks)) return false;
  image.pixels = static_cast<uint16_t*>(UpperMalloc(blocks.sizes[0]));
  image.rowFlags = static_cast<uint8_t*>(UpperMalloc(blocks.sizes[1]));
  if (!image.pixels || !image.rowFlags) {
    // Whichever block was obtained goes back, and the width and height stay 0.
    FreeSoftImage(image);
    return false;
  }
  image.width = w;
  image.height = h;
  return true;
}

void Release(void* block) {
  if (block) UpperFree(block);
}

}  // namespace

// Owning the blocks is why copying is deleted: two copies would give the same blocks back twice.
SoftImage::~SoftImage() { FreeSoftImage(*this); }

bool SoftImageBlocksOf(int64_t w, int64_t h, SoftImageBlocks& blocks) {
  // Dividing before multiplying keeps w * h * 2 within 32 bits. For h = 65536 the limit is w <=
  // 32767.
  if (w <= 0 || h <= 0 || w > UINT32_MAX / 2 / h) return false;
  // Two bytes per pixel, and one flag byte per row.
  blocks = {{static_cast<uint32_t>(w * h * 2), static_cast<uint32_t>(h)}};
  return true;
}

bool SoftImageRoom::Fits(int64_t width, int64_t height) const {
  // An empty picture takes nothing; its load fails elsewhere.
  if (width <= 0 || height <= 0) return true;
  SoftImageBlocks blocks;
  // These blocks count as free, because the conversion gives them back before asking for new ones.
  const void* const released[] = {replaced_.pixels, replaced_.rowFlags};
  return SoftImageBlocksOf(width, height, blocks) && UpperWouldFit(blocks.sizes, released);
}

// Unlike FreeSoftImage, this touches no block: it only clears the fields.
void InitSoftImage(SoftImage& image) {
  image.width = image.height = 0;
  image.keyColor = kDefaultSoftKey;
  image.hasKeyPixels = 0;
  image.pixels = nullptr;
  image.rowFlags = nullptr;
}

// The key colour is left alone, so a key set before a free survives it.
void FreeSoftImage(SoftImage& image) {
  Release(image.pixels);
  Release(image.rowFlags);
  image.pixels = nullptr;
  image.rowFlags = nullptr;
  image.width = image.height = 0;
  image.hasKeyPixels = 0;
}

bool ConvertToSoftImage(SoftImage& image, const RgbaImage& picture, uint32_t key,
                        ImageRect* rect) {
  // Set before the free, which keeps the key.
  image.keyColor = Rgb565FromColor(key);
  FreeSoftImage(image);
  ImageRect whole{0, picture.width - 1, 0, picture.height - 1};
  // r aliases the caller's rectangle, so the clamps below are written back to it.
  ImageRect& r = rect ? *rect : whole;
  // Only the far edges are clamped; a negative left or top fails below.
  if (r.right >= picture.width) r.right = picture.width - 1;
  if (r.bottom >= picture.height) r.bottom = picture.height - 1;
  if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top || !picture.pixels)
    return false;
  if (!Allocate(image, r.right - r.left + 1, r.bottom - r.top + 1)) {
    OutOfMemory();
    return false;
  }
  uint16_t* out = image.pixels;
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    uint8_t flag = 0;
    const uint8_t* p = picture.PixelAt(r.left, y);
    for (int32_t x = r.left; x <= r.right; ++x, p += 4) {
      // Alpha 0 becomes the key, and the row's flag is set.
      if (p[3] == 0) {
        *out++ = image.keyColor;
        flag = 1;
      } else {
        *out++ = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
      }
    }
    image.rowFlags[y - r.top] = flag;
    image.hasKeyPixels |= flag;
  }
  // With no transparent pixel, the key is set to 0xFFFF.
  if (image.hasKeyPixels == 0) image.keyColor = kNoKeyPixelsKey;
  return true;
}

bool GrabScreenRectToSoftImage(SoftImage& image, const ScreenDevice& d, int32_t x0, int32_t y0,
                               int32_t x1, int32_t y1, uint32_t key) {
  FreeSoftImage(image);
  // Taking the difference in 64 bits keeps it from overflowing for any int32 ends.
  const int64_t w = std::llabs(int64_t{x1} - x0);
  const int64_t h = std::llabs(int64_t{y1} - y0);
  // A zero side is an empty image, and still counts as success.
  if (w == 0 || h == 0) return true;
  if (w > kLargestSide || h > kLargestSide) return false;
  const int32_t width = static_cast<int32_t>(w);
  const int32_t height = static_cast<int32_t>(h);
  // The visible columns [c0, c1) and rows [r0, r1) of the image.
  const int64_t c0 = x0 < 0 ? -int64_t{x0} : 0;
  const int64_t c1 = x0 + w > d.viewWidth ? int64_t{d.viewWidth} - x0 : w;
  const int64_t r0 = y0 < 0 ? -int64_t{y0} : 0;
  const int64_t r1 = y0 + h > d.viewHeight ? int64_t{d.viewHeight} - y0 : h;
  const bool visible = c0 < c1 && r0 < r1 && d.backBuffer;
  // Any part off the drawing area, or no back buffer, makes the image start as all key with every
  // row flagged.
  const bool partial = !visible || c0 > 0 || r0 > 0 || c1 < w || r1 < h;
  if (!Allocate(image, width, height)) {
    OutOfMemory();
    return false;
  }
  image.keyColor = Rgb565FromColor(key);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (partial) {
    for (size_t i = 0; i < count; ++i) image.pixels[i] = image.keyColor;
  }
  std::memset(image.rowFlags, partial ? 1 : 0, static_cast<size_t>(height));
  image.hasKeyPixels = partial ? 1 : 0;
  if (visible) {
    for (int64_t r = r0; r < r1; ++r) {
      // The drawing area begins at (viewX, viewY) inside a back buffer whose rows are d.width
      // pixels long.
      const uint16_t* src = d.backBuffer + (int64_t{d.viewY} + y0 + r) * d.width + d.viewX + x0;
      uint16_t* dst = image.pixels + r * width;
      for (int64_t c = c0; c < c1; ++c) {
        dst[c] = src[c];
        // A screen pixel that equals the key becomes transparent too.
        if (src[c] == image.keyColor) {
          image.rowFlags[r] = 1;
          image.hasKeyPixels = 1;
        }
      }
    }
  }
  if (image.hasKeyPixels == 0) image.keyColor = kNoKeyPixelsKey;
  return true;
}

// The key colour from before stays, and hasKeyPixels stays 0 from the free.
bool GrabScreenToSoftImage(SoftImage& image, const ScreenDevice& d) {
  FreeSoftImage(image);
  if (!d.backBuffer) return false;
  if (!Allocate(image, d.width, d.height)) {
    OutOfMemory();
    return false;
  }
  std::memset(image.rowFlags, 0, static_cast<size_t>(d.height));
  std::memcpy(image.pixels, d.backBuffer,
              static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 2);
  return true;
}

bool LoadSoftImageFile(SoftImage& image, const char* path, uint32_t key, ImageRect* rect) {
  FreeSoftImage(image);
  RgbaImage picture;
  // A rectangle converts a part: only the whole picture must fit.
  const SoftImageRoom room(image);
  // When a rectangle is given, no room is passed, so the reader checks nothing.
  if (!path || !ReadImageFile(picture, path, static_cast<int32_t>(key), rect ? nullptr : &room))
    return false;
  return ConvertToSoftImage(image, picture, key, rect);
}

bool CopySoftImage(SoftImage& image, const SoftImage& other) {
  // Without this test, freeing image would also free other's pixels.
  if (&image == &other) return true;
  FreeSoftImage(image);
  // The key is copied even when other has no pixels.
  image.keyColor = other.keyColor;
  if (!other.pixels) return true;
  if (!Allocate(image, other.width, other.height)) {
    OutOfMemory();
    return false;
  }
  std::memcpy(image.pixels, other.pixels,
              static_cast<size_t>(other.width) * static_cast<size_t>(other.height) * 2);
  if (other.rowFlags) {
    std::memcpy(image.rowFlags, other.rowFlags, static_cast<size_t>(other.height));
  } else {
    // With no row flags to copy, every row takes the image-wide flag.
    std::memset(image.rowFlags, other.hasKeyPixels, static_cast<size_t>(other.height));
  }
  image.hasKeyPixels = other.hasKeyPixels;
  return true;
}

bool TransposeSoftImage(SoftImage& image) {
  if (!image.pixels) return true;
  SoftImage turned;
  if (!Allocate(turned, image.height, image.width)) {
    OutOfMemory();
    // On failure the source is freed too, so it ends false and empty.
    FreeSoftImage(image);
    return false;
  }
  for (int32_t i = 0; i < turned.height; ++i) {
    uint8_t flag = 0;
    for (int32_t j = 0; j < turned.width; ++j) {
      // Column i of the source becomes row i of the result.
      const uint16_t p = image.pixels[int64_t{j} * image.width + i];
      turned.pixels[int64_t{i} * turned.width + j] = p;
      flag |= image.hasKeyPixels != 0 && p == image.keyColor ? 1 : 0;
    }
    turned.rowFlags[i] = flag;
  }
  const uint16_t key = image.keyColor;
  const uint8_t hasKey = image.hasKeyPixels;
  // After the swaps, turned holds the null pointers left by this free, so its destructor gives
  // back nothing.
  FreeSoftImage(image);
  std::swap(image.pixels, turned.pixels);
  std::swap(image.rowFlags, turned.rowFlags);
  std::swap(image.width, turned.width);
  std::swap(image.height, turned.height);
  image.keyColor = key;
  image.hasKeyPixels = hasKey;
  return true;
}

bool BuildMarkerImage(SoftImage& image) {
  RgbaImage picture;
  if (!SizeImage(picture, 14, 14)) return false;
  for (int32_t y = 0; y < 14; ++y) {
    for (int32_t x = 0; x < 14; ++x) {
      uint8_t* p = picture.PixelAt(x, y);
      p[0] = 0;
      p[1] = 0;
      p[2] = 255;
      p[3] = 255;
    }
  }
  for (int32_t i = 4; i <= 9; ++i) {
    // For each row i from 4 to 9, three pixels turn white: x = i, 14 - i and 15 - i. For example,
    // i = 4 gives 4, 10 and 11.
    for (int32_t x : {i, 14 - i, 15 - i}) {
      uint8_t* p = picture.PixelAt(x, i);
      p[0] = p[1] = p[2] = 255;
    }
  }
  // Every alpha is 255, so no pixel is keyed and the key ends as 0xFFFF.
  return ConvertToSoftImage(image, picture, 0xFFFFFFFF, nullptr);
}

namespace {

// The program's sine of degrees as 16.16: the parabola approximation with
// its correction, in single precision.
int32_t ApproximateSine(float a) {
  while (a > 360.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  // Angles past 180 become 180 - a, in [-180, 0), which has the same sine. The fabs terms let the
  // parabola take a negative r.
  if (a > 180.0f) a = 180.0f - a;
  const float r = a / 57.296f;
  float y = 1.2732446f * r - 0.40528795f * r * std::fabs(r);
  y = y + 0.225f * (y * std::fabs(y) - y);
  // Worked example: a = 90 gives r ≈ 1.5708 and y ≈ 2.0 - 1.0 = 1.0. The correction adds 0.225 *
  // (1 - 1) = 0, so the result is 65536.
  return static_cast<int32_t>(y * 65536.0f);
}

}  // namespace

void RotateSoftImage(const SoftImage& source, float angle, SoftImage& target) {
  FreeSoftImage(target);
  const int64_t longer = source.width > source.height ? source.width : source.height;
  // 142/100 is about √2, so the turned source fits whole. For example, a longer side of 100 gives
  // a side of 142.
  const int64_t s = 142 * longer / 100;
  if (s <= 0 || !source.pixels || !std::isfinite(angle) || s > kLargestSide) return;
  const int32_t side = static_cast<int32_t>(s);
  // Unlike the other producers, a failed allocation prints nothing here.
  if (!Allocate(target, side, side)) return;
  std::memset(target.rowFlags, 0, static_cast<size_t>(side));
  target.keyColor = source.keyColor;
  // Far-off angles come back into range a turn at a time: bring them near first.
  angle = std::fmod(angle, 360.0f);
  const int64_t S = ApproximateSine(angle);
  // The cosine is the sine 90 degrees on.
  const int64_t C = ApproximateSine(angle + 90.0f);
  const int64_t half = side >> 1;
  for (int32_t i = 0; i < side; ++i) {
    uint16_t* row = target.pixels + int64_t{i} * side;
    for (int32_t j = 0; j < side; ++j) {
      const int64_t dx = j - half;
      const int64_t dy = i - half;
      // Each target pixel is mapped back into the source, about both centres, so there are no
      // gaps.
      const int64_t sx = ((dx * C) >> 16) - ((dy * S) >> 16) + source.width / 2;
      const int64_t sy = ((dx * S) >> 16) + ((dy * C) >> 16) + source.height / 2;
      const bool inside = sx >= 0 && sx < source.width && sy >= 0 && sy < source.height;
      // Pixels that map outside the source take the key, which flags their rows below.
      const uint16_t p = inside ? source.pixels[sy * source.width + sx] : source.keyColor;
      row[j] = p;
      if (p == source.keyColor) {
        target.rowFlags[i] = 1;
        target.hasKeyPixels = 1;
      }
    }
  }
}

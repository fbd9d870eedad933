#pragma once
// The collision mask of a sprite: the alpha of every texel of its texture,
// rows in texture order (row 0 = the image's bottom row), textureWidth bytes
// a row, rows back to back. A texel is solid when its alpha is not 0.

#include <cstdint>

#include "desktop/image/rgba_image.h"

// Copies the alpha bytes of a texel buffer (texture.width * texture.height
// bytes) into mask: the same bytes glGetTexImage(GL_ALPHA) gives of the
// uploaded texture.
void CopyAlphaMask(const RgbaImage& texture, uint8_t* mask);

// A sprite's mask with the sizes needed to place it on the screen. A
// software image is read in place instead: rgb565 (rows from the top,
// imageWidth pixels a row), solid where a pixel differs from key, or
// everywhere when the image has no transparent pixel (keyed false).
struct AlphaMaskView {
  const uint8_t* alpha = nullptr;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  const uint16_t* rgb565 = nullptr;
  uint16_t key = 0;
  bool keyed = false;
};

// Is the screen point (px, py) solid in the sprite drawn with its top-left
// corner at (x, y)? The point maps to texel column px - x, texture row
// y + imageHeight - 1 - py. Points outside the image, or outside the mask,
// are not solid.
bool MaskSolidAt(const AlphaMaskView& mask, int64_t x, int64_t y, int64_t px, int64_t py);

// Is there a point in [left, right) x [top, bottom) solid in both sprites?
// Scanned in four interleaved passes (even rows and even columns first), so
// a large solid overlap is found after a few samples.
bool MasksOverlap(const AlphaMaskView& first, int64_t x1, int64_t y1,
                  const AlphaMaskView& second, int64_t x2, int64_t y2, int64_t left,
                  int64_t top, int64_t right, int64_t bottom);

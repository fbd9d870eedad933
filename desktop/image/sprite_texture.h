#pragma once
// The sprite texture layout every 2D drawing relies on: a texture is
// power-of-two sized (at least 2 x 2) with the image in its lower-left
// corner, the image's bottom row in texture row 0 and its top row in row
// image height - 1; texels outside the image are transparent. These build
// the texel buffer that the GL upload hands to glTexImage2D as it is.

#include <cstdint>

#include "desktop/image/rgba_image.h"

// The texture side for an image side: the smallest power of two that is at
// least 2 and not below size.
int32_t TextureSideFor(int32_t size);

// The options of one upload.
struct SpriteTextureOptions {
  int32_t maxTextureSize = 1 << 30;  // GL_MAX_TEXTURE_SIZE
  bool nearest = false;              // font slots: no colour bleeding
  bool normalMap = false;            // the buffer becomes the normal map of its heights
};

// The texel buffer of the rectangle (x, y, w, h) of image (w or h 0: up to
// the image's right or bottom edge), w and h clamped to maxTextureSize:
// texture (width x height = the texture size) rows in texture order,
// bled unless nearest, normal-mapped when asked. False for an empty
// rectangle or when memory cannot be had, with texture emptied.
bool BuildSpriteTexture(const RgbaImage& image, int32_t x, int32_t y, int32_t w, int32_t h,
                        const SpriteTextureOptions& options, RgbaImage& texture);

// Gives every fully transparent texel the average colour of its opaque
// neighbours (the eight around it that lie strictly inside the border), or
// black without any, so linear filtering does not pull in a stray colour at
// the image's edge. Alpha is left as it is.
void BleedTransparentTexels(RgbaImage& texture);

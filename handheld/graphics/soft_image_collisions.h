#pragma once
// Pixel collisions of software images, by the engine's one collision test
// reading the RGB565 pixels and key in place: a pixel is solid when it
// differs from its image's key, every pixel of an image without transparent
// pixels is solid, and only the overlap counts (touching is no hit).

#include <cstdint>

#include "desktop/image/alpha_mask.h"
#include "handheld/graphics/soft_image.h"

// What the collision test reads of an image (nothing solid without pixels).
AlphaMaskView SoftImageMask(const SoftImage& image);

bool SoftImagesCollide(const SoftImage& a, int32_t ax, int32_t ay, const SoftImage& b,
                       int32_t bx, int32_t by);
// The frames (origin and size in each image) placed with their top-left
// corners at (ax, ay) and (bx, by); only their own pixels count.
bool SoftFramesCollide(const SoftImage& a, int32_t ax, int32_t ay, int32_t frameXA,
                       int32_t frameYA, int32_t frameWidthA, int32_t frameHeightA,
                       const SoftImage& b, int32_t bx, int32_t by, int32_t frameXB,
                       int32_t frameYB, int32_t frameWidthB, int32_t frameHeightB);
// A point of [left, right) x [top, bottom) solid in both images, placed with
// their top-left corners at (ax, ay) and (bx, by)?
bool TestPixelOverlap(const SoftImage& a, int32_t ax, int32_t ay, const SoftImage& b, int32_t bx,
                      int32_t by, int32_t left, int32_t right, int32_t top, int32_t bottom);

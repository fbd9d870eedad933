/*
 * Adapts SoftImages to the engine's mask collision test. SoftImageMask hands the pixel buffer,
 * size and key over without copying anything, and the three tests pass these views on. The frame
 * test first cuts the overlap down to the intersection of the two frames. It then shifts each
 * image's origin so that the frame's own top-left corner lands at the given position.
 */
#include "handheld/graphics/soft_image_collisions.h"

#include <algorithm>

#include "desktop/image/mask_collision.h"

AlphaMaskView SoftImageMask(const SoftImage& image) {
  AlphaMaskView mask;
  // An image without pixels gives the default view.
  if (!image.pixels) return mask;
  mask.rgb565 = image.pixels;
  mask.imageWidth = image.width;
  mask.imageHeight = image.height;
  mask.key = image.keyColor;
  // An image without transparent pixels is read as solid everywhere, whatever its key.
  mask.keyed = image.hasKeyPixels != 0;
  return mask;
}

bool SoftImagesCollide(const SoftImage& a, int32_t ax, int32_t ay, const SoftImage& b,
                       int32_t bx, int32_t by) {
  return ImagesCollide(SoftImageMask(a), ax, ay, SoftImageMask(b), bx, by);
}

bool SoftFramesCollide(const SoftImage& a, int32_t ax, int32_t ay, int32_t frameXA,
                       int32_t frameYA, int32_t frameWidthA, int32_t frameHeightA,
                       const SoftImage& b, int32_t bx, int32_t by, int32_t frameXB,
                       int32_t frameYB, int32_t frameWidthB, int32_t frameHeightB) {
  const int64_t left = std::max<int64_t>(ax, bx);
  const int64_t top = std::max<int64_t>(ay, by);
  const int64_t right = std::min<int64_t>(int64_t{ax} + frameWidthA, int64_t{bx} + frameWidthB);
  const int64_t bottom =
      std::min<int64_t>(int64_t{ay} + frameHeightA, int64_t{by} + frameHeightB);
  // Frames that do not overlap, or only touch, miss without any pixel being read.
  if (right <= left || bottom <= top) return false;
  // Image origin is placement minus frame origin. For example, ax = 100 with frameXA = 32 puts the
  // strip's left edge at 68.
  return MasksOverlap(SoftImageMask(a), int64_t{ax} - frameXA, int64_t{ay} - frameYA,
                      SoftImageMask(b), int64_t{bx} - frameXB, int64_t{by} - frameYB, left, top,
                      right, bottom);
}

bool TestPixelOverlap(const SoftImage& a, int32_t ax, int32_t ay, const SoftImage& b, int32_t bx,
                      int32_t by, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  return MasksOverlap(SoftImageMask(a), ax, ay, SoftImageMask(b), bx, by, left, top, right,
                      bottom);
}

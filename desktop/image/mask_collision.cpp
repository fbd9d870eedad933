#include "desktop/image/mask_collision.h"

#include <algorithm>

#include "desktop/image/anim_strip.h"

namespace {

// Where a frame lies in its image, and its size.
struct FrameArea {
  int64_t x = 0, y = 0, w = 0, h = 0;
};

bool FindFrameArea(const CollisionSprite& sprite, int32_t k, FrameArea& area) {
  const AlphaMaskView& mask = sprite.mask;
  if (sprite.frameWidth == 0) {
    area = {0, 0, mask.imageWidth, mask.imageHeight};
    return true;
  }
  StripFrame frame;
  if (!FindStripFrame(mask.imageWidth, mask.imageHeight, sprite.frameWidth, sprite.frameHeight, k,
                      frame)) {
    return false;
  }
  area = {frame.x, frame.y, sprite.frameWidth, sprite.frameHeight};
  return true;
}

// The two areas placed at their positions overlap in [left, right) x
// [top, bottom); right < left or bottom < top: they do not.
bool OverlapOf(int64_t x1, int64_t y1, const FrameArea& a, int64_t x2, int64_t y2,
               const FrameArea& b, int64_t r[4]) {
  r[0] = std::max(x1, x2);
  r[1] = std::max(y1, y2);
  r[2] = std::min(x1 + a.w, x2 + b.w);
  r[3] = std::min(y1 + a.h, y2 + b.h);
  return r[2] >= r[0] && r[3] >= r[1];
}

}  // namespace

bool ImagesCollide(const AlphaMaskView& first, int32_t x1, int32_t y1,
                   const AlphaMaskView& second, int32_t x2, int32_t y2) {
  return FramesCollide({first}, 0, x1, y1, {second}, 0, x2, y2);
}

bool FramesCollide(const CollisionSprite& first, int32_t k1, int32_t x1, int32_t y1,
                   const CollisionSprite& second, int32_t k2, int32_t x2, int32_t y2) {
  FrameArea a;
  FrameArea b;
  if (!FindFrameArea(first, k1, a) || !FindFrameArea(second, k2, b)) return false;
  int64_t r[4];
  if (!OverlapOf(x1, y1, a, x2, y2, b, r)) return false;
  // Each whole image is placed so that its frame lands on the frame's
  // position; only the frames' overlap is scanned.
  return MasksOverlap(first.mask, int64_t{x1} - a.x, int64_t{y1} - a.y, second.mask,
                      int64_t{x2} - b.x, int64_t{y2} - b.y, r[0], r[1], r[2], r[3]);
}

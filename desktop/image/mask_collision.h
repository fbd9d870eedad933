#pragma once
// Pixel-exact collisions of whole sprites and of frames of animation strips,
// on their alpha masks: the one collision test of the engine (and of the
// media generator's checks).

#include <cstdint>

#include "desktop/image/alpha_mask.h"

// A sprite as the collision tests see it.
struct CollisionSprite {
  AlphaMaskView mask;
  int32_t frameWidth = 0;  // 0: the whole image is the frame
  int32_t frameHeight = 0;
};

// Do the two images, their top-left corners at (x1, y1) and (x2, y2), share
// a solid point? Images that only touch do not.
bool ImagesCollide(const AlphaMaskView& first, int32_t x1, int32_t y1,
                   const AlphaMaskView& second, int32_t x2, int32_t y2);

// Do frame k1 of the first strip and frame k2 of the second, each frame's
// top-left corner at its position, share a solid point? Only the frames'
// own pixels count. A strip without a frame size is one frame, its whole
// image; a frame outside its strip (or a frame size wider or taller than
// the image) collides with nothing.
bool FramesCollide(const CollisionSprite& first, int32_t k1, int32_t x1, int32_t y1,
                   const CollisionSprite& second, int32_t k2, int32_t x2, int32_t y2);

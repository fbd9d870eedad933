// Pixel collisions of the renderer's sprites: the masks come from the
// implementation, the tests are the engine's one collision code.
#include "desktop/image/mask_collision.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

// Builds what the shared collision code reads for sprite n. An out-of-range number, or a slot
// whose mask cannot be had, returns the default sprite, which counts as having nothing solid.
CollisionSprite CollisionSpriteOf(ZezaROZaderozi& renderer, int32_t n) {
  CollisionSprite sprite;
  if (!IsSpriteNumber(n)) return sprite;
  // The number is checked first because CollisionMaskOf indexes sprites[n] without checking it.
  if (!renderer.CollisionMaskOf(n, &sprite.mask)) return sprite;
  // The frame size is copied only once the mask exists, so a sprite without a mask carries no
  // frame size either.
  const SpriteRecord& record = renderer.sprites[n];
  sprite.frameWidth = record.frameWidth;
  sprite.frameHeight = record.frameHeight;
  return sprite;
}

}  // namespace

bool ZezaROZaderozi::CollisionMaskOf(int32_t n, AlphaMaskView* mask) {
  // The mask has the texture's size. The image size is stored beside it so the tests can tell
  // which part of the mask holds the picture.
  mask->alpha = CacheSpriteAlpha(n, &mask->textureWidth, &mask->textureHeight);
  if (!mask->alpha) return false;
  mask->imageWidth = sprites[n].imageWidth;
  mask->imageHeight = sprites[n].imageHeight;
  return true;
}

bool ZezaROZaderozi::TestPixelOverlap(int32_t sprite1, int32_t x1, int32_t y1, int32_t sprite2,
                                      int32_t x2, int32_t y2, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom) {
  // Both masks are fetched on every call. CacheSpriteAlpha reads a slot's alpha only once, so
  // repeated tests reuse the kept mask.
  const CollisionSprite a = CollisionSpriteOf(*this, sprite1);
  const CollisionSprite b = CollisionSpriteOf(*this, sprite2);
  return MasksOverlap(a.mask, x1, y1, b.mask, x2, y2, left, top, right, bottom);
}

bool ZezaROZaderozi::SpritesCollide(int32_t sprite1, int32_t x1, int32_t y1, int32_t sprite2,
                                    int32_t x2, int32_t y2) {
  // An invalid number on either side gives an empty mask, so the pair does not collide.
  return ImagesCollide(CollisionSpriteOf(*this, sprite1).mask, x1, y1,
                       CollisionSpriteOf(*this, sprite2).mask, x2, y2);
}

bool ZezaROZaderozi::AnimFramesCollide(int32_t sprite1, int32_t frame1, int32_t x1, int32_t y1,
                                       int32_t sprite2, int32_t frame2, int32_t x2, int32_t y2) {
  // Frame indices pass through unchecked; FramesCollide applies them to each sprite's frame size.
  return FramesCollide(CollisionSpriteOf(*this, sprite1), frame1, x1, y1,
                       CollisionSpriteOf(*this, sprite2), frame2, x2, y2);
}

#include "desktop/renderer/sprite_quads.h"

#include <cmath>

#include "desktop/image/anim_strip.h"

namespace {

float ImageS(const SpriteRecord& sprite) {
  return static_cast<float>(sprite.imageWidth) / static_cast<float>(sprite.textureWidth);
}

float ImageT(const SpriteRecord& sprite) {
  return static_cast<float>(sprite.imageHeight) / static_cast<float>(sprite.textureHeight);
}

// How far a turned frame's texture coordinates are drawn in from its edges,
// in texels, sampled nearest. A pixel centre on the turned quad's edge (at
// 45 degrees whole rows of them) samples the frame's edge itself, which the
// nearest texel places in the neighbouring frame, or across the strip where
// it wraps; a sliver keeps it in the frame's own edge texel and leaves every
// other sample where it was, at zooms up to 32.
constexpr float kTurnedFrameInset = 1.0f / 64;

// Sampled linearly, a stretched or turned frame's pixels fall between
// texels, and a sample within half a texel of the frame's edge mixes in the
// texel beyond it: coordinates half a texel in keep every sample's texels
// inside the frame.
constexpr float kSmoothedFrameInset = 0.5f;

// The frame's texture coordinates drawn in by `texels` on every side.
void InsetFrame(const SpriteRecord& sprite, float texels, FrameCoords& f) {
  const float ds = texels / static_cast<float>(sprite.textureWidth);
  const float dt = texels / static_cast<float>(sprite.textureHeight);
  f.left += ds;
  f.right -= ds;
  f.bottom += dt;
  f.top -= dt;
}

// A rectangle's corners run clockwise on the screen when exactly one of its
// sides is negative.
bool Mirrored(float w, float h) { return (w < 0) != (h < 0); }

}  // namespace

bool FindFrameCoords(const SpriteRecord& sprite, int32_t k, FrameCoords& frame) {
  StripFrame at;
  if (!FindStripFrame(sprite.imageWidth, sprite.imageHeight, sprite.frameWidth,
                      sprite.frameHeight, k, at)) {
    return false;
  }
  const float tw = static_cast<float>(sprite.textureWidth);
  const float th = static_cast<float>(sprite.textureHeight);
  const float ds = static_cast<float>(sprite.frameWidth) / tw;
  frame.x = at.x;
  frame.y = at.y;
  frame.width = sprite.frameWidth;
  frame.height = sprite.frameHeight;
  frame.left = ds * static_cast<float>(at.column);
  frame.right = ds + ds * static_cast<float>(at.column);
  frame.bottom =
      static_cast<float>(sprite.imageHeight - sprite.frameHeight * (at.row + 1)) / th;
  frame.top = frame.bottom + static_cast<float>(sprite.frameHeight) / th;
  return true;
}

TexturedQuad ImageRectQuad(const SpriteRecord& sprite, const ImageRect& r, float x, float y) {
  const float tw = static_cast<float>(sprite.textureWidth);
  const float th = static_cast<float>(sprite.textureHeight);
  const float left = x;
  const float top = y;
  const float right = x + static_cast<float>(r.w);
  const float bottom = y + static_cast<float>(r.h);
  const float sLeft = static_cast<float>(r.x) / tw;
  const float sRight = static_cast<float>(r.x + r.w) / tw;
  const float tTop = static_cast<float>(sprite.imageHeight - r.y) / th;
  const float tBottom = static_cast<float>(sprite.imageHeight - r.y - r.h) / th;
  return {{{right, top, sRight, tTop},
           {left, top, sLeft, tTop},
           {left, bottom, sLeft, tBottom},
           {right, bottom, sRight, tBottom}}};
}

TexturedQuad StretchedSpriteQuad(const SpriteRecord& sprite, float x, float y, float w, float h,
                                 bool* mirrored) {
  const float left = std::ceil(x);
  const float top = std::ceil(y);
  const float width = std::ceil(w);
  const float height = std::ceil(h);
  const float s1 = ImageS(sprite);
  const float t1 = ImageT(sprite);
  *mirrored = Mirrored(width, height);
  return {{{left, top + height, 0, 0},
           {left + width, top + height, s1, 0},
           {left + width, top, s1, t1},
           {left, top, 0, t1}}};
}

TexturedQuad RotoZoomSpriteQuad(const SpriteRecord& sprite, float zoom) {
  const float w = static_cast<float>(sprite.imageWidth);
  const float h = static_cast<float>(sprite.imageHeight);
  const float tw = static_cast<float>(sprite.textureWidth);
  const float th = static_cast<float>(sprite.textureHeight);
  const float hw = zoom * w * 0.5f;
  const float hh = zoom * h * 0.5f;
  const float sLeft = 0.5f / tw;
  const float sRight = (w - 0.5f) / tw;
  const float tBottom = 0.5f / th;
  const float tTop = (h - 0.5f) / th;
  return {{{-hw, hh, sLeft, tBottom},
           {hw, hh, sRight, tBottom},
           {hw, -hh, sRight, tTop},
           {-hw, -hh, sLeft, tTop}}};
}

bool StretchedAnimFrameQuad(const SpriteRecord& sprite, int32_t k, float x, float y, float w,
                            float h, bool smoothed, TexturedQuad& quad, bool* mirrored) {
  FrameCoords f;
  if (!FindFrameCoords(sprite, k, f)) return false;
  // Sampled nearest, every pixel centre lies inside the frame's texels.
  if (smoothed) InsetFrame(sprite, kSmoothedFrameInset, f);
  const float left = std::ceil(x);
  const float top = std::ceil(y);
  const float width = std::ceil(w);
  const float height = std::ceil(h);
  const float right = left + width + 0.1f;
  const float bottom = top + height + 0.1f;
  *mirrored = Mirrored(width, height);
  quad = {{{left, top, f.left, f.top},
           {left, bottom, f.left, f.bottom},
           {right, bottom, f.right, f.bottom},
           {right, top, f.right, f.top}}};
  return true;
}

bool RotoZoomAnimFrameQuad(const SpriteRecord& sprite, int32_t k, float x, float y, float angle,
                           float zoom, bool smoothed, TexturedQuad& quad) {
  FrameCoords f;
  if (!FindFrameCoords(sprite, k, f)) return false;
  InsetFrame(sprite, smoothed ? kSmoothedFrameInset : kTurnedFrameInset, f);
  const float a = angle * 0.017453292f;
  const float sn = std::sin(a);
  const float cs = std::cos(a);
  const float cx = static_cast<float>(f.width / 2) + x;
  const float cy = static_cast<float>(f.height / 2) + y;
  const float hw = static_cast<float>(f.width) * (zoom * 0.5f);
  const float hh = static_cast<float>(f.height) * (zoom * 0.5f);
  auto corner = [&](float px, float py, float s, float t) {
    return QuadCorner{std::ceil(cx + cs * px + sn * py), std::ceil(cy - sn * px + cs * py), s, t};
  };
  quad = {{corner(-hw, -hh, f.left, f.top),
           corner(-hw, hh, f.left, f.bottom),
           corner(hw, hh, f.right, f.bottom),
           corner(hw, -hh, f.right, f.top)}};
  return true;
}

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

// The frame's texture coordinates drawn in by `texels` on every side.
void InsetFrame(const SpriteRecord& sprite, float texels, FrameCoords& f) {
  const float ds = texels / static_cast<float>(sprite.textureWidth);
  const float dt = texels / static_cast<float>(sprite.textureHeight);
  f.left += ds;
  f.right -= ds;
  f.bottom += dt;
  f.top -= dt;
}

struct ScreenPoint {
  float x, y;
};

// (1 - u) a + u b: a itself at 0 and b itself at 1.
ScreenPoint Between(ScreenPoint a, ScreenPoint b, float u) {
  return {(1.0f - u) * a.x + u * b.x, (1.0f - u) * a.y + u * b.y};
}

// Where the cuts lie across a side of `texels`, 0 and 1 its edges: half a
// texel in from each edge.
void Cuts(int32_t texels, float (&at)[4]) {
  const float half = 0.5f / static_cast<float>(texels);
  at[0] = 0.0f;
  at[1] = half;
  at[2] = 1.0f - half;
  at[3] = 1.0f;
}

// The frame cut into nine (FrameQuads): cut corner (i, j) lies at
// at(i, j), i across the frame from its left edge, j down from its top
// edge, each 0 to 3; the texture coordinates are held half a texel inside
// the frame. Each cut runs its corners as the whole quad does.
template <typename At>
void CutFrame(const SpriteRecord& sprite, FrameCoords f, At at, FrameQuads& quads) {
  InsetFrame(sprite, 0.5f, f);
  const float s[4] = {f.left, f.left, f.right, f.right};
  const float t[4] = {f.top, f.top, f.bottom, f.bottom};
  QuadCorner grid[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const ScreenPoint p = at(i, j);
      grid[i][j] = {p.x, p.y, s[i], t[j]};
    }
  }
  quads.count = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      quads.quads[quads.count++] = {{grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]}};
    }
  }
}

// The frame whole in one quad of the given corners.
void WholeFrame(ScreenPoint topLeft, ScreenPoint bottomLeft, ScreenPoint bottomRight, ScreenPoint topRight,
                const FrameCoords& f, FrameQuads& quads) {
  quads.count = 1;
  quads.quads[0] = {{{topLeft.x, topLeft.y, f.left, f.top},
                     {bottomLeft.x, bottomLeft.y, f.left, f.bottom},
                     {bottomRight.x, bottomRight.y, f.right, f.bottom},
                     {topRight.x, topRight.y, f.right, f.top}}};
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

bool StretchedAnimFrameQuads(const SpriteRecord& sprite, int32_t k, float x, float y, float w,
                             float h, bool smoothed, FrameQuads& quads, bool* mirrored) {
  FrameCoords f;
  if (!FindFrameCoords(sprite, k, f)) return false;
  const float left = std::ceil(x);
  const float top = std::ceil(y);
  const float width = std::ceil(w);
  const float height = std::ceil(h);
  const float right = left + width + 0.1f;
  const float bottom = top + height + 0.1f;
  *mirrored = Mirrored(width, height);
  if (smoothed) {
    // Half a texel drawn width / frame width pixels wide.
    const float across = width * 0.5f / static_cast<float>(f.width);
    const float down = height * 0.5f / static_cast<float>(f.height);
    const float xs[4] = {left, left + across, left + width - across, right};
    const float ys[4] = {top, top + down, top + height - down, bottom};
    CutFrame(sprite, f, [&](int i, int j) { return ScreenPoint{xs[i], ys[j]}; }, quads);
    return true;
  }
  WholeFrame({left, top}, {left, bottom}, {right, bottom}, {right, top}, f, quads);
  return true;
}

bool RotoZoomAnimFrameQuads(const SpriteRecord& sprite, int32_t k, float x, float y, float angle,
                            float zoom, bool smoothed, FrameQuads& quads) {
  FrameCoords f;
  if (!FindFrameCoords(sprite, k, f)) return false;
  const float a = angle * 0.017453292f;
  const float sn = std::sin(a);
  const float cs = std::cos(a);
  const float cx = static_cast<float>(f.width / 2) + x;
  const float cy = static_cast<float>(f.height / 2) + y;
  const float hw = static_cast<float>(f.width) * (zoom * 0.5f);
  const float hh = static_cast<float>(f.height) * (zoom * 0.5f);
  auto corner = [&](float px, float py) {
    return ScreenPoint{std::ceil(cx + cs * px + sn * py), std::ceil(cy - sn * px + cs * py)};
  };
  const ScreenPoint topLeft = corner(-hw, -hh);
  const ScreenPoint bottomLeft = corner(-hw, hh);
  const ScreenPoint bottomRight = corner(hw, hh);
  const ScreenPoint topRight = corner(hw, -hh);
  if (smoothed) {
    float across[4];
    float down[4];
    Cuts(f.width, across);
    Cuts(f.height, down);
    CutFrame(sprite, f,
             [&](int i, int j) {
               return Between(Between(topLeft, topRight, across[i]), Between(bottomLeft, bottomRight, across[i]),
                              down[j]);
             },
             quads);
    return true;
  }
  InsetFrame(sprite, kTurnedFrameInset, f);
  WholeFrame(topLeft, bottomLeft, bottomRight, topRight, f, quads);
  return true;
}

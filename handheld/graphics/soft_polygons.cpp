// Polygons, rotated sprites and frames, and stretched frames of the
// handheld renderer. Polygons and frames go to the fixed-point front end as
// triangle fans textured with the bound sprite: the rasterizer stores their
// pixels unblended, so the blend level and alpha leave them alone. A rotated
// sprite is a rotated copy drawn as an ordinary image, blend level and all.
#include <cmath>
#include <limits>

#include "core/basic_number.h"
#include "desktop/image/anim_strip.h"
#include "desktop/renderer/polygon_vertex.h"
#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/soft_renderer.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr int32_t kFloatsPerFrameVertex = 4;

// A corner sum held to int: the stretched copy's far corner may lie far off.
int32_t ClampedSum(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// Frame k of a strip: its texels, as a rectangle of the sprite's picture.
struct FrameArea {
  const uint16_t* pixels;  // its top-left texel
  int32_t width, height, stride;
};

// Frames outside the strip, and strips without pixels, have no texels.
bool FindFrameArea(const SoftImage& image, const SpriteRecord& record, int32_t k, FrameArea& a) {
  StripFrame frame;
  if (!image.pixels ||
      !FindStripFrame(record.imageWidth, record.imageHeight, record.frameWidth,
                      record.frameHeight, k, frame) ||
      frame.x + record.frameWidth > image.width || frame.y + record.frameHeight > image.height) {
    return false;
  }
  a.pixels = image.pixels + int64_t{frame.y} * image.width + frame.x;
  a.width = record.frameWidth;
  a.height = record.frameHeight;
  a.stride = image.width;
  return true;
}

// The frame's own texels are bound, not the whole strip's: texture
// coordinates run from 0 to 1 across the frame and wrap inside it, so no
// pixel of a turned or stretched frame can show a neighbour's texel. The
// whole sprite is bound again afterwards, as a draw leaves it.
void DrawFrameQuad(SoftRenderer& r, int32_t n, const FrameArea& area, const float* quad) {
  r.BindSpriteTexture(n, -1, false, nullptr);
  swr::BindTextureArea(area.pixels, area.width, area.height, area.stride);
  swr::DrawArrays(swr::kTriangleFan, 4, quad, 0, 0, 1, 0, 0);
  r.BindSpriteTexture(n, -1, false, nullptr);
}

}  // namespace

void SoftRenderer::BindSpriteTexture(int32_t n, int32_t m, bool, const uint32_t*) {
  boundSprite = n;
  boundSecondSprite = m;
  // At exit the front end may end before the renderer frees its sprites.
  if (!swr::ContextStarted()) return;
  // Numbers past the table, and free slots, bind no texture as -1 does.
  if (!IsSpriteNumber(n) || !spriteImages[n].pixels) {
    swr::BindTexture(nullptr, 0, 0);
    return;
  }
  const SoftImage& image = spriteImages[n];
  swr::BindTexture(image.pixels, image.width, image.height);
  swr::SetColorKey(image.keyColor, image.hasKeyPixels);
}

void SoftRenderer::DrawPolygon() {
  if (PolygonVertexList.count < 3) return;
  static_assert(sizeof(PolygonVertex) == 8 * sizeof(float));
  swr::DrawArrays(swr::kTriangleFan, PolygonVertexList.count, &PolygonVertexList.items[0].x, 0, 0,
                  boundSprite >= 0 ? 1 : 0, 1, 1);
}

void SoftRenderer::DrawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) {
  if (!IsSpriteNumber(n) || !spriteImages[n].pixels) return;
  const SoftImage& sprite = spriteImages[n];
  SoftImage copy;
  RotateSoftImage(sprite, angle, copy);
  if (!copy.pixels) return;
  const int32_t cw = copy.width, ch = copy.height;
  const int32_t sw = sprite.width, sh = sprite.height;
  if (zoom == 1.0f) {
    DrawSoftImage(copy, ClampedSum(ToInt32(x), -((cw - sw) / 2)),
                  ClampedSum(ToInt32(y), -((ch - sh) / 2)), 0, 0, cw, ch);
  } else {
    // A negative zoom scales as its magnitude does.
    const float zw = std::fabs(zoom * static_cast<float>(cw));
    const float zh = std::fabs(zoom * static_cast<float>(ch));
    const int32_t x0 = ToInt32(x + (zw - static_cast<float>(sw)) * -0.5f);
    const int32_t y0 = ToInt32(y + (zh - static_cast<float>(sh)) * -0.5f);
    DrawSoftImageStretched(copy, x0, y0, ClampedSum(x0, ToInt32(zw)), ClampedSum(y0, ToInt32(zh)));
  }
  FreeSoftImage(copy);
}

void SoftRenderer::DrawAnimFrameRotoZoom(int32_t n, int32_t k, float x, float y, float angle,
                                         float zoom) {
  if (!IsSpriteNumber(n)) return;
  const SpriteRecord& record = sprites[n];
  FrameArea area;
  if (!FindFrameArea(spriteImages[n], record, k, area)) return;
  const float hw = static_cast<float>(record.frameWidth) * (zoom * 0.5f);
  const float hh = static_cast<float>(record.frameHeight) * (zoom * 0.5f);
  const float cx = static_cast<float>(record.frameWidth / 2) + x;
  const float cy = static_cast<float>(record.frameHeight / 2) + y;
  const float theta = angle * kRadiansPerDegree;
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  // Offset (dx, dy) from the centre goes to (cx + dx c + dy s, cy - dx s + dy c):
  // positive angles turn the frame counter-clockwise on the screen.
  const float quad[4 * kFloatsPerFrameVertex] = {
      std::ceil(cx - hw * c - hh * s), std::ceil(cy - hh * c + hw * s), 0, 1,
      std::ceil(cx - hw * c + hh * s), std::ceil(cy + hw * s + hh * c), 0, 0,
      std::ceil(cx + hw * c + hh * s), std::ceil(cy + hh * c - hw * s), 1, 0,
      std::ceil(cx + hw * c - hh * s), std::ceil(cy - hh * c - hw * s), 1, 1,
  };
  DrawFrameQuad(*this, n, area, quad);
}

void SoftRenderer::DrawAnimFrameStretched(int32_t n, int32_t k, float x, float y, float w,
                                          float h) {
  if (!IsSpriteNumber(n)) return;
  FrameArea area;
  if (!FindFrameArea(spriteImages[n], sprites[n], k, area)) return;
  const float x0 = std::ceil(x);
  const float y0 = std::ceil(y);
  const float x1 = x0 + std::ceil(w) + 0.1f;
  const float y1 = y0 + std::ceil(h) + 0.1f;
  // A negative size mirrors the quad and so reverses its winding: the 2D
  // cull rule leaves it out.
  const float quad[4 * kFloatsPerFrameVertex] = {
      x0, y0, 0, 1, x0, y1, 0, 0, x1, y1, 1, 0, x1, y0, 1, 1,
  };
  DrawFrameQuad(*this, n, area, quad);
}

// Polygons, rotated sprites and frames, and stretched frames of the
// handheld renderer, through the fixed-point front end.
#include "handheld/graphics/soft_renderer.h"

void SoftRenderer::BindSpriteTexture(int32_t n, int32_t m, bool, const uint32_t*) {
  boundSprite = n;
  boundSecondSprite = m;
}

void SoftRenderer::DrawSpriteRotoZoom(int32_t, float, float, float, float) {}

void SoftRenderer::DrawAnimFrameStretched(int32_t, int32_t, float, float, float, float) {}

void SoftRenderer::DrawAnimFrameRotoZoom(int32_t, int32_t, float, float, float, float) {}

void SoftRenderer::DrawPolygon() {}

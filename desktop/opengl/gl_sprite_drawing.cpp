// Sprite and frame drawing, the text vertex list and the blend mode.
#include <GL/gl.h>

#include <cmath>

#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/sprite_quads.h"

void GlRenderer::DrawTexturedQuad(const TexturedQuad& quad) {
  glBegin(GL_QUADS);
  for (const QuadCorner& c : quad.corners) {
    glTexCoord2f(c.s, c.t);
    glVertex2f(c.x, c.y);
  }
  glEnd();
}

void GlRenderer::BeginSpriteDraw(int32_t n) {
  BindSpriteTexture(n, -1, false, nullptr);
  ApplyTextureFilter();
}

// A mirrored quad runs clockwise; the front face follows it for this draw.
void GlRenderer::DrawFacingQuad(const TexturedQuad& quad, bool mirrored) {
  if (mirrored) glFrontFace(GL_CW);
  DrawTexturedQuad(quad);
  if (mirrored) glFrontFace(GL_CCW);
}

void GlRenderer::DrawSprite(int32_t n, float x, float y) {
  if (!IsSpriteNumber(n)) return;
  BeginSpriteDraw(n);
  DrawTexturedQuad(SpriteQuad(sprites[n], x, y));
}

void GlRenderer::DrawSpriteStretched(int32_t n, float x, float y, float w, float h) {
  if (!IsSpriteNumber(n)) return;
  BeginSpriteDraw(n);
  bool mirrored = false;
  const TexturedQuad quad = StretchedSpriteQuad(sprites[n], x, y, w, h, &mirrored);
  DrawFacingQuad(quad, mirrored);
}

void GlRenderer::DrawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) {
  if (!IsSpriteNumber(n)) return;
  BeginSpriteDraw(n);
  const SpriteRecord& sprite = sprites[n];
  glPushMatrix();
  glTranslatef(x + static_cast<float>(sprite.imageWidth / 2),
               y + static_cast<float>(sprite.imageHeight / 2), 0);
  glRotatef(angle, 0, 0, -1);
  DrawTexturedQuad(RotoZoomSpriteQuad(sprite, zoom));
  glPopMatrix();
}

void GlRenderer::DrawAnimFrame(int32_t n, int32_t k, float x, float y) {
  if (!IsSpriteNumber(n)) return;
  BeginSpriteDraw(n);
  TexturedQuad quad;
  if (AnimFrameQuad(sprites[n], k, x, y, quad)) DrawTexturedQuad(quad);
}

void GlRenderer::DrawAnimFrameStretched(int32_t n, int32_t k, float x, float y, float w,
                                        float h) {
  if (!IsSpriteNumber(n)) return;
  BeginSpriteDraw(n);
  TexturedQuad quad;
  bool mirrored = false;
  if (StretchedAnimFrameQuad(sprites[n], k, x, y, w, h, quad, &mirrored)) {
    DrawFacingQuad(quad, mirrored);
  }
}

void GlRenderer::DrawAnimFrameRotoZoom(int32_t n, int32_t k, float x, float y, float angle,
                                       float zoom) {
  if (!IsSpriteNumber(n)) return;
  BeginSpriteDraw(n);
  TexturedQuad quad;
  if (RotoZoomAnimFrameQuad(sprites[n], k, x, y, angle, zoom, quad)) DrawTexturedQuad(quad);
}

void GlRenderer::DrawTextVertices(PrimitiveMode mode) {
  if (textVertices.count == 0) return;
  GLenum primitive = GL_QUADS;
  switch (mode) {
    case PrimitiveMode::kQuads:
      primitive = GL_QUADS;
      break;
  }
  const GLsizei stride = sizeof(TextVertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, &textVertices.items[0].x);
  if (boundSprite >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, &textVertices.items[0].u);
  }
  glDrawArrays(primitive, 0, textVertices.count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GlRenderer::SetBlendMode(float b) {
  glEnable(GL_BLEND);
  float opacity = 1.0f;
  if (b == 0.0f) {
    glDisable(GL_BLEND);
  } else if (b > 0.0f) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    opacity = std::fmin(b, 1.0f);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    opacity = std::isnan(b) ? 1.0f : std::fmin(-b, 1.0f);
  }
  currentAlpha = opacity;
  glColor4f(1, 1, 1, opacity);
}

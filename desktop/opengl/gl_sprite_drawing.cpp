// Sprite and frame drawing, the text vertex list and the blend mode.
#include <GL/gl.h>

#include <cmath>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/sprite_quads.h"

namespace {

// The four corners of a quad inside glBegin(GL_QUADS) .. glEnd.
void PutQuadCorners(const TexturedQuad& quad) {
  for (const QuadCorner& c : quad.corners) {
    glTexCoord2f(c.s, c.t);
    glVertex2f(c.x, c.y);
  }
}

}  // namespace

// Starts and ends its own glBegin .. glEnd, so it must not be called inside another one.
// BlitImageRegion and DrawFrameQuads call PutQuadCorners directly to batch many quads into one
// pair.
void GlRenderer::DrawTexturedQuad(const TexturedQuad& quad) {
  glBegin(GL_QUADS);
  PutQuadCorners(quad);
  glEnd();
}

// Goes through BindSpriteTexture, which leaves the blit state first, so stretched and rotated
// draws use the texture's own filter and modulate by the current colour.
void GlRenderer::BeginSpriteDraw(int32_t n) {
  BindSpriteTexture(n, -1, false, nullptr);
  ApplyTextureFilter();
}

// Calls BindTextureUnits directly, which keeps a blit state already entered. A run of one-to-one
// blits therefore does not rebind the sampler or reset the texture environment between sprites.
// While the sampler is bound to unit 0, it overrides the filter ApplyTextureFilter sets on the
// texture.
void GlRenderer::BeginSpriteBlit(int32_t n) {
  BindTextureUnits(n, -1, false, nullptr);
  ApplyTextureFilter();
  EnterBlitState();
}

// Without sampler objects the blits draw as every other sprite draw does.
void GlRenderer::EnterBlitState() {
  if (!glEntryPoints.glBindSampler) return;
  // The sampler is made once and kept until DeleteBlitSampler. When any of the three entry points
  // is missing, blitSampler_ stays 0 and only the replace mode below can apply.
  if (!blitSampler_ && glEntryPoints.glGenSamplers && glEntryPoints.glSamplerParameteri) {
    glEntryPoints.glGenSamplers(1, &blitSampler_);
    glEntryPoints.glSamplerParameteri(blitSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEntryPoints.glSamplerParameteri(blitSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Blits sample texel centres inside the picture, where clamping and
    // repeating agree; a software rasterizer copies clamped texels faster.
    glEntryPoints.glSamplerParameteri(blitSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glEntryPoints.glSamplerParameteri(blitSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // The flag avoids rebinding a sampler that is already on unit 0.
  if (blitSampler_ && !blitSamplerBound_) {
    glEntryPoints.glBindSampler(0, blitSampler_);
    blitSamplerBound_ = true;
  }
  // The current colour is white whenever the opacity is 1.
  if (currentAlpha == 1.0f && !textureReplace_) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    textureReplace_ = true;
  }
}

// Undoes only what the two flags say EnterBlitState set, so outside the blit state this does no GL
// work. Binding sampler 0 returns unit 0 to the texture's own filter and wrap parameters.
void GlRenderer::LeaveBlitState() {
  if (blitSamplerBound_) {
    if (glEntryPoints.glBindSampler) glEntryPoints.glBindSampler(0, 0);
    blitSamplerBound_ = false;
  }
  if (textureReplace_) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    textureReplace_ = false;
  }
}

void GlRenderer::DeleteBlitSampler() {
  // The sampler is deleted only with a live context; otherwise its name is just dropped.
  if (blitSampler_ && glReady && glEntryPoints.glDeleteSamplers) {
    LeaveBlitState();
    glEntryPoints.glDeleteSamplers(1, &blitSampler_);
  }
  // Cleared in both cases, so a later EnterBlitState makes a fresh sampler.
  blitSampler_ = 0;
  blitSamplerBound_ = false;
}

// A mirrored quad runs clockwise; the front face follows it for this draw.
void GlRenderer::DrawFacingQuad(const TexturedQuad& quad, bool mirrored) {
  if (mirrored) glFrontFace(GL_CW);
  DrawTexturedQuad(quad);
  // Puts back the counter-clockwise front face that every other draw keeps.
  if (mirrored) glFrontFace(GL_CCW);
}

// All of a frame's quads share one mirroring flag, so one front-face switch covers the whole
// batch.
void GlRenderer::DrawFrameQuads(const FrameQuads& quads, bool mirrored) {
  if (mirrored) glFrontFace(GL_CW);
  glBegin(GL_QUADS);
  for (int32_t i = 0; i < quads.count; ++i) PutQuadCorners(quads.quads[i]);
  glEnd();
  if (mirrored) glFrontFace(GL_CCW);
}

void GlRenderer::BlitImageRegion(int32_t n, const ImageRect& region, float x, float y) {
  const SpriteRecord& sprite = sprites[n];
  const GlSpriteTextures& names = spriteTextures[n];
  // The sizes the slot had when LoadSprite found its drawn area; any change since then means the
  // cells may no longer match the texture.
  const SpriteRecord& then = names.drawnSizes;
  // A texture made anew or resized since the load (by a grab) may hold
  // another picture: it is drawn whole.
  if (!names.drawn.cells || names.drawnTexture != names.texture ||
      then.textureWidth != sprite.textureWidth || then.textureHeight != sprite.textureHeight ||
      then.imageWidth != sprite.imageWidth || then.imageHeight != sprite.imageHeight) {
    DrawTexturedQuad(ImageRectQuad(sprite, region, x, y));
    return;
  }
  // An opaque picture taken as it is passes the alpha test everywhere: the
  // test is left out, so a software rasterizer can copy the texels.
  const bool testOff = names.opaque && textureReplace_ && glIsEnabled(GL_ALPHA_TEST);
  if (testOff) glDisable(GL_ALPHA_TEST);
  glBegin(GL_QUADS);
  // Each rectangle r is placed by its offset from the region's corner. For example, with region at
  // (32, 0), r at (40, 8) and a draw at (100, 50), r lands at (108, 58).
  ForEachDrawnRect(names.drawn, region, [&](const ImageRect& r) {
    PutQuadCorners(ImageRectQuad(sprite, r, x + static_cast<float>(r.x - region.x),
                                 y + static_cast<float>(r.y - region.y)));
  });
  glEnd();
  // Turned back on only when this call turned it off.
  if (testOff) glEnable(GL_ALPHA_TEST);
}

void GlRenderer::DrawSprite(int32_t n, float x, float y) {
  if (!HasSpriteTexture(n)) return;
  BeginSpriteBlit(n);
  const SpriteRecord& sprite = sprites[n];
  // Rounding up lands texels on whole pixels: x = 10.2 draws at 11, and x = -0.5 draws at 0.
  BlitImageRegion(n, {0, 0, sprite.imageWidth, sprite.imageHeight}, std::ceil(x), std::ceil(y));
}

void GlRenderer::DrawSpriteStretched(int32_t n, float x, float y, float w, float h) {
  if (!HasSpriteTexture(n)) return;
  BeginSpriteDraw(n);
  bool mirrored = false;
  const TexturedQuad quad = StretchedSpriteQuad(sprites[n], x, y, w, h, &mirrored);
  DrawFacingQuad(quad, mirrored);
}

void GlRenderer::DrawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) {
  if (!HasSpriteTexture(n)) return;
  BeginSpriteDraw(n);
  const SpriteRecord& sprite = sprites[n];
  glPushMatrix();
  // Integer halves of the image size give the centre, so a 33-pixel-wide image turns about x + 16.
  // The push and pop confine the translation and rotation to this one quad.
  glTranslatef(x + static_cast<float>(sprite.imageWidth / 2),
               y + static_cast<float>(sprite.imageHeight / 2), 0);
  glRotatef(angle, 0, 0, -1);
  DrawTexturedQuad(RotoZoomSpriteQuad(sprite, zoom));
  glPopMatrix();
}

void GlRenderer::DrawAnimFrame(int32_t n, int32_t k, float x, float y) {
  if (!HasSpriteTexture(n)) return;
  BeginSpriteBlit(n);
  FrameCoords frame;
  // An unknown frame k draws nothing but leaves the blit state entered.
  if (!FindFrameCoords(sprites[n], k, frame)) return;
  BlitImageRegion(n, {frame.x, frame.y, frame.width, frame.height}, std::ceil(x), std::ceil(y));
}

void GlRenderer::DrawAnimFrameStretched(int32_t n, int32_t k, float x, float y, float w,
                                        float h) {
  if (!HasSpriteTexture(n)) return;
  BeginSpriteDraw(n);
  FrameQuads quads;
  bool mirrored = false;
  if (StretchedAnimFrameQuads(sprites[n], k, x, y, w, h, smoothing, quads, &mirrored)) {
    DrawFrameQuads(quads, mirrored);
  }
}

void GlRenderer::DrawAnimFrameRotoZoom(int32_t n, int32_t k, float x, float y, float angle,
                                       float zoom) {
  if (!HasSpriteTexture(n)) return;
  BeginSpriteDraw(n);
  FrameQuads quads;
  if (RotoZoomAnimFrameQuads(sprites[n], k, x, y, angle, zoom, smoothing, quads)) {
    DrawFrameQuads(quads, false);
  }
}

void GlRenderer::DrawTextVertices(PrimitiveMode mode) {
  // An empty list returns before any client state is touched.
  if (textVertices.count == 0) return;
  GLenum primitive = GL_QUADS;
  switch (mode) {
    case PrimitiveMode::kQuads:
      primitive = GL_QUADS;
      break;
  }
  // Positions and texture coordinates interleave in TextVertex, so both arrays take its size as
  // the stride and start at the first item's fields.
  const GLsizei stride = sizeof(TextVertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, &textVertices.items[0].x);
  // Texture coordinates are sent only when a sprite is bound; BindTextureUnits disables texturing
  // when n is negative.
  if (boundSprite >= 0) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, &textVertices.items[0].u);
  }
  glDrawArrays(primitive, 0, textVertices.count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GlRenderer::SetBlendMode(float b) {
  // Leaving the blit state restores modulation, without which the new colour's alpha would not
  // reach the texels.
  LeaveBlitState();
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
  // EnterBlitState reads this value to tell when replace mode gives the same pixels as modulating
  // by the colour.
  currentAlpha = opacity;
  glColor4f(1, 1, 1, opacity);
}

// Fonts, the text vertex list and the blend mode.
#include <GL/gl.h>

#include <cmath>
#include <new>

#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/default_font.h"

// Font images are read by the sprite loader, which arrives with sprite
// loading; until then every font file counts as unreadable and the caller
// installs the built-in font. The slot is emptied first either way.
bool GlRenderer::LoadFont(int32_t n, const char*) {
  if (n < 0 || n >= kFontCount) return false;
  FreeSprite(FirstFontSprite + n);
  return false;
}

void GlRenderer::LoadDefaultFont(int32_t n) {
  if (n < 0 || n >= kFontCount) return;
  uint8_t* image = new (std::nothrow) uint8_t[kDefaultFontBytes];
  if (!image) return;
  BuildDefaultFontImage(image);
  const int32_t s = FirstFontSprite + n;
  if (UploadSpriteTexture(image, kDefaultFontWidth, kDefaultFontHeight, 0, 0, 0, 0,
                          &spriteTextures[s].texture, true)) {
    sprites[s].textureWidth = kDefaultFontWidth;
    sprites[s].imageWidth = kDefaultFontWidth;
    sprites[s].textureHeight = kDefaultFontHeight;
    sprites[s].imageHeight = kDefaultFontHeight;
  }
  delete[] image;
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

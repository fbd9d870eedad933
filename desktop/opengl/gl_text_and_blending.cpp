// The text vertex list and the blend mode.
#include <GL/gl.h>

#include <cmath>

#include "desktop/opengl/gl_renderer.h"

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

// Dots, lines, rectangles, polygons and reading one pixel back.
#include <GL/gl.h>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/polygon_vertex.h"
#include "desktop/renderer/sprite_quads.h"

void GlRenderer::BeginPrimitive(int32_t color) {
  glDisable(GL_ALPHA_TEST);
  glColor4ub(static_cast<GLubyte>(color & 0xFF), static_cast<GLubyte>((color >> 8) & 0xFF),
             static_cast<GLubyte>((color >> 16) & 0xFF), PrimitiveAlpha(color));
  BindSpriteTexture(-1, -1, false, nullptr);
  // Moves every position onto the inside of its pixel, so rasterising
  // rules never round an edge into the neighbouring pixel.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(0.375f, 0.375f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
}

void GlRenderer::EndPrimitive() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glColor4f(1, 1, 1, currentAlpha);
  glEnable(GL_ALPHA_TEST);
}

void GlRenderer::DrawDot(float x, float y, int32_t color) {
  BeginPrimitive(color);
  glBegin(GL_POINTS);
  glVertex2f(x, y);
  glEnd();
  EndPrimitive();
}

void GlRenderer::DrawLine(float x1, float y1, float x2, float y2, int32_t color) {
  BeginPrimitive(color);
  glBegin(GL_LINES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
  // A line leaves out its last pixel; the dot sets it.
  glBegin(GL_POINTS);
  glVertex2f(x2, y2);
  glEnd();
  EndPrimitive();
}

void GlRenderer::FillRect(float x, float y, float w, float h, int32_t color) {
  if (w < 0) {
    x = x + w + 1;
    w = -w;
  }
  if (h < 0) {
    y = y + h + 1;
    h = -h;
  }
  BeginPrimitive(color);
  DrawTexturedQuad({{{x, y + h, 0, 0}, {x + w, y + h, 0, 0}, {x + w, y, 0, 0}, {x, y, 0, 0}}});
  EndPrimitive();
}

// Inside a framebuffer object the target's image covers the bottom
// imageHeight rows of its texture, so rows count from the image's height;
// without one the target is drawn in the screen's top-left corner.
uint32_t GlRenderer::ReadPixel(int32_t x, int32_t y) {
  int64_t surfaceWidth = width;
  int64_t surfaceHeight = height;
  int64_t top = height;
  if (DrawingIntoFramebuffer()) {
    const RenderTarget& target = renderTargets[currentTarget];
    surfaceWidth = target.width;
    surfaceHeight = target.height;
    top = sprites[target.sprite].imageHeight;
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  } else {
    glReadBuffer(GL_BACK);
  }
  const int64_t row = top - 1 - int64_t{y};
  if (x < 0 || x >= surfaceWidth || row < 0 || row >= surfaceHeight) return 0;
  uint8_t rgb[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, static_cast<GLint>(row), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
}

// An untextured polygon is drawn untextured also when drawn again: the end
// of every polygon turns texturing back on for the sprites. Drawn again
// after a sprite blit, the texels are still modulated by the vertex colours.
void GlRenderer::DrawPolygon() {
  LeaveBlitState();
  if (boundSprite < 0) glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DITHER);
  glShadeModel(GL_SMOOTH);
  const GrowArray<PolygonVertex>& list = PolygonVertexList;
  if (list.count > 0) {
    const GLsizei stride = sizeof(PolygonVertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, &list.items[0].x);
    if (boundSprite >= 0) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, stride, &list.items[0].s);
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, stride, &list.items[0].r);
    ApplyTextureFilter();
    glDrawArrays(GL_TRIANGLE_FAN, 0, list.count);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glShadeModel(GL_FLAT);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, currentAlpha);
  glDisable(GL_DITHER);
  glDisable(GL_COLOR_MATERIAL);
}

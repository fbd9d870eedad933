// Presenting frames, the message pump and the 2D viewport state.
#include <GL/gl.h>

#include <initializer_list>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/platform/desktop_platform.h"

// Ends any render target first, so a sprite being drawn into gets its pixels before the buffers
// swap; the clear after the swap readies the next back buffer, and the result is whatever
// WaitForNextFrame returns.
double GlRenderer::ShowFrame() {
  EndRenderTarget();
  if (window) window->SwapBuffers();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return WaitForNextFrame();
}

bool GlRenderer::PumpMessages() {
  // Drains every queued message; always reports true.
  while (instance->DispatchNextMessage()) {
  }
  return true;
}

bool GlRenderer::DispatchOneMessage() { return instance->DispatchNextMessage(); }

bool GlRenderer::WaitForMessage(int32_t timeoutMs) { return instance->WaitForMessage(timeoutMs); }

void GlRenderer::ClearColourBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

void GlRenderer::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  // A zero or negative side means the whole screen.
  if (w <= 0 || h <= 0) {
    w = width;
    h = height;
  }
  viewportX = x;
  viewportY = y;
  viewportWidth = w;
  viewportHeight = h;
  // OpenGL counts viewport rows from the bottom, so a box y rows from the top starts at height - h
  // - y; e.g. height 480, h 100, y 20 gives 360.
  glViewport(x, height - h - y, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top edge at 0, so y grows downward as in screen coordinates.
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);
  for (GLenum capability : {GLenum{GL_FOG}, GLenum{GL_LINE_SMOOTH}, GLenum{GL_POINT_SMOOTH},
                            GLenum{GL_POLYGON_SMOOTH}, GLenum{GL_STENCIL_TEST},
                            GLenum{GL_POLYGON_OFFSET_POINT}, GLenum{GL_AUTO_NORMAL},
                            GLenum{GL_NORMALIZE}, GLenum{GL_LIGHTING}}) {
    glDisable(capability);
  }
  glShadeModel(GL_FLAT);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
  smoothing = 1;
  BindSpriteTexture(-1, -1, false, nullptr);
}

// Movie pictures: uploaded into one texture kept for the whole movie and
// drawn over the whole window, black around the picture.
#include <GL/gl.h>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/platform/platform_window.h"

namespace {

// Smallest power of two not below n; e.g. 640 gives 1024, and 0 or 1 give 1.
int32_t PowerOfTwoAtLeast(int32_t n) {
  int32_t p = 1;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

bool GlRenderer::UploadMoviePicture(const uint8_t* rgba, int32_t w, int32_t h) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // A picture beyond the driver's largest texture is not drawn; the window is still cleared and
  // swapped.
  if (w > maxSize || h > maxSize) return false;
  const int32_t textureWidth = PowerOfTwoAtLeast(w);
  const int32_t textureHeight = PowerOfTwoAtLeast(h);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // The texture is made once and reused across frames until FreeMovieTexture deletes it.
  if (!movieTexture) glGenTextures(1, &movieTexture);
  glBindTexture(GL_TEXTURE_2D, movieTexture);
  // Storage and parameters are set only when the power-of-two size changes; otherwise only the
  // picture's corner is replaced.
  if (textureWidth != movieTextureWidth || textureHeight != movieTextureHeight) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    movieTextureWidth = textureWidth;
    movieTextureHeight = textureHeight;
  }
  // Row 0 of the texture is the picture's top row.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return true;
}

void GlRenderer::DrawMovieFrame(const uint8_t* rgba, int32_t w, int32_t h, int32_t left,
                                int32_t top) {
  // Needs a ready context, a window and a non-empty picture.
  if (!glReady || !window || !rgba || w <= 0 || h <= 0) return;
  EndRenderTarget();
  const int32_t clientWidth = window->ClientWidth();
  const int32_t clientHeight = window->ClientHeight();
  glViewport(0, 0, clientWidth, clientHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, clientWidth, clientHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Texturing on unit 1 is turned off so only unit 0's picture is applied.
  if (glEntryPoints.glActiveTextureARB) {
    glEntryPoints.glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glEntryPoints.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (UploadMoviePicture(rgba, w, h)) {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    // Texture coordinates stop at the picture's share of the padded texture; e.g. 640 wide in 1024
    // gives s = 0.625.
    const float s = static_cast<float>(w) / static_cast<float>(movieTextureWidth);
    const float t = static_cast<float>(h) / static_cast<float>(movieTextureHeight);
    const float x0 = static_cast<float>(left);
    const float y0 = static_cast<float>(top);
    const float x1 = x0 + static_cast<float>(w);
    const float y1 = y0 + static_cast<float>(h);
    glBegin(GL_QUADS);
    // Texture row 0 goes at y0, so the picture stands upright.
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(0, t);
    glVertex2f(x0, y1);
    glTexCoord2f(s, t);
    glVertex2f(x1, y1);
    glTexCoord2f(s, 0);
    glVertex2f(x1, y0);
    glEnd();
  }
  window->SwapBuffers();
  // Marks no sprite as bound, since the movie texture replaced the binding and the next sprite
  // must bind its own again.
  boundSprite = -1;
  // Brings back the viewport and 2D state that drawing the movie changed.
  SetViewport(viewportX, viewportY, viewportWidth, viewportHeight);
}

void GlRenderer::FreeMovieTexture() {
  if (movieTexture && glReady) glDeleteTextures(1, &movieTexture);
  movieTexture = 0;
  movieTextureWidth = 0;
  movieTextureHeight = 0;
}

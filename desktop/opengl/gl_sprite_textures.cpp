// Sprite textures: building, binding and freeing them.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"

namespace {

int32_t TextureSideFor(int32_t pixels) {
  int32_t side = 1;
  do {
    side *= 2;
  } while (side < pixels);
  return side;
}

}  // namespace

void GlRenderer::FreeSprite(int32_t n) {
  if (n < 0 || n >= kSpriteCount) return;
  GlSpriteTextures& t = spriteTextures[n];
  if (glReady) {
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.mipTexture) glDeleteTextures(1, &t.mipTexture);
  }
  t.texture = 0;
  t.mipTexture = 0;
  MarkSpriteFree(n);
  delete[] alphaCache[n];
  alphaCache[n] = nullptr;
}

void GlRenderer::BindSpriteTexture(int32_t n, int32_t m, bool mipmapped, const uint32_t* nameTable) {
  boundSprite = n;
  boundSecondSprite = m;
  boundMipmapped = mipmapped ? 1 : 0;
  auto textureOf = [&](int32_t k) -> GLuint {
    if (nameTable) return nameTable[k];
    return mipmapped ? spriteTextures[k].mipTexture : spriteTextures[k].texture;
  };
  if (!glEntryPoints.glActiveTextureARB) {
    if (n < 0) {
      glDisable(GL_TEXTURE_2D);
      glEnable(GL_COLOR_MATERIAL);
    } else {
      glBindTexture(GL_TEXTURE_2D, textureOf(n));
      glEnable(GL_TEXTURE_2D);
    }
    return;
  }
  glEntryPoints.glActiveTextureARB(GL_TEXTURE1_ARB);
  if (n >= 0 && m >= 0) {
    glBindTexture(GL_TEXTURE_2D, textureOf(n));
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  glEntryPoints.glActiveTextureARB(GL_TEXTURE0_ARB);
  if (n < 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, textureOf(m >= 0 ? m : n));
  glEnable(GL_TEXTURE_2D);
}

void GlRenderer::ApplyTextureFilter() {
  const GLint filter = smoothing ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// The first texture only, filtered by nearest or linear; the colour bleeding
// at transparent edges, the mipmapped second texture and normal maps arrive
// with sprite loading.
bool GlRenderer::UploadSpriteTexture(const uint8_t* rgba, int32_t imageWidth, int32_t imageHeight,
                                     int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* first,
                                     bool nearest) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (w == 0) w = imageWidth - x;
  if (h == 0) h = imageHeight - y;
  if (w < 1 || h < 1) return false;
  w = std::min(w, static_cast<int32_t>(maxSize));
  h = std::min(h, static_cast<int32_t>(maxSize));
  const int32_t tw = TextureSideFor(w);
  const int32_t th = TextureSideFor(h);
  const size_t bytes = static_cast<size_t>(tw) * static_cast<size_t>(th) * 4;
  uint8_t* buffer = new (std::nothrow) uint8_t[bytes]();
  if (!buffer) return false;
  const int32_t xEnd = std::min(imageWidth, x + std::min(tw, w));
  const int32_t yEnd = std::min(imageHeight, y + std::min(th, h));
  for (int32_t sy = std::max(y, 0); sy < yEnd; ++sy) {
    for (int32_t sx = std::max(x, 0); sx < xEnd; ++sx) {
      const size_t from = (static_cast<size_t>(sy) * static_cast<size_t>(imageWidth) +
                           static_cast<size_t>(sx)) * 4;
      const size_t to = (static_cast<size_t>(h - 1 - (sy - y)) * static_cast<size_t>(tw) +
                         static_cast<size_t>(sx - x)) * 4;
      std::memcpy(buffer + to, rgba + from, 4);
    }
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  if (*first) glDeleteTextures(1, first);
  glGenTextures(1, first);
  glBindTexture(GL_TEXTURE_2D, *first);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  delete[] buffer;
  return true;
}

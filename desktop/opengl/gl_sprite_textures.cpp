// Sprite textures: loading, building, binding and freeing them.
#include <GL/gl.h>

#include <algorithm>

#include "desktop/image/mip_chain.h"
#include "desktop/image/read_image_file.h"
#include "desktop/image/sprite_texture.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"

namespace {

void SetUnpackState() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Replaces the texture named in *name by a new, bound one that repeats.
void MakeBoundTexture(uint32_t* name, GLint magnification, GLint minification) {
  if (*name) glDeleteTextures(1, name);
  glGenTextures(1, name);
  glBindTexture(GL_TEXTURE_2D, *name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
}

void UploadLevel(GLint level, const RgbaImage& buffer) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, buffer.width, buffer.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, buffer.pixels);
}

// Every pixel of the top-left w x h part has alpha 255.
bool IsOpaque(const RgbaImage& image, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* alpha = image.PixelAt(0, y) + 3;
    for (int32_t x = 0; x < w; ++x, alpha += 4)
      if (*alpha != 255) return false;
  }
  return true;
}

// The chain of the bound texture, made in place in buffer.
void UploadMipChain(RgbaImage& buffer) {
  SquareMipBase(buffer);
  GLint level = 0;
  do {
    UploadLevel(level++, buffer);
  } while (NextMipLevel(buffer));
}

}  // namespace

int32_t GlRenderer::MaxTextureSide() {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  return std::clamp<int32_t>(maxSize, 2, kLargestTextureSide);
}

bool GlRenderer::LoadSprite(int32_t n, const char* path, int32_t key, bool normalMap) {
  if (!IsSpriteNumber(n)) return false;
  FreeSprite(n);
  RgbaImage image;
  if (!path || !ReadImageFile(image, path, key)) return false;
  GlSpriteTextures& names = spriteTextures[n];
  const bool font = n >= FirstFontSprite;
  if (!UploadSpriteTexture(image, 0, 0, 0, 0, &names.texture, nullptr, normalMap && !font, font)) {
    return false;
  }
  names.mipPending = !font;
  // A picture larger than the GL allows keeps its top-left part, and the
  // sizes say so: drawing and collisions then stay inside the texture.
  const int32_t largest = MaxTextureSide();
  const int32_t w = std::min(image.width, largest);
  const int32_t h = std::min(image.height, largest);
  SpriteRecord& sprite = sprites[n];
  sprite.textureWidth = static_cast<int16_t>(TextureSideFor(w));
  sprite.textureHeight = static_cast<int16_t>(TextureSideFor(h));
  sprite.imageWidth = static_cast<int16_t>(w);
  sprite.imageHeight = static_cast<int16_t>(h);
  if (FindDrawnArea(image, w, h, names.drawn)) {
    names.drawnTexture = names.texture;
    names.drawnSizes = sprite;
    names.opaque = IsOpaque(image, w, h);
  }
  return true;
}

void GlRenderer::ForgetSpriteContents(int32_t n) {
  if (!IsSpriteNumber(n)) return;
  // The mipmapped copy keeps the loaded picture.
  MakePendingMipTexture(n);
  EmptyDrawnArea(spriteTextures[n].drawn);
  spriteTextures[n].drawnTexture = 0;
  spriteTextures[n].opaque = false;
  delete[] alphaCache[n];
  alphaCache[n] = nullptr;
}

void GlRenderer::FreeSprite(int32_t n) {
  if (!IsSpriteNumber(n)) return;
  GlSpriteTextures& t = spriteTextures[n];
  if (glReady) {
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.mipTexture) glDeleteTextures(1, &t.mipTexture);
  }
  t.texture = 0;
  t.mipTexture = 0;
  t.mipPending = false;
  ForgetSpriteContents(n);
  MarkSpriteFree(n);
}

void GlRenderer::BindSpriteTexture(int32_t n, int32_t m, bool mipmapped, const uint32_t* nameTable) {
  LeaveBlitState();
  BindTextureUnits(n, m, mipmapped, nameTable);
}

void GlRenderer::BindTextureUnits(int32_t n, int32_t m, bool mipmapped, const uint32_t* nameTable) {
  boundSprite = n;
  boundSecondSprite = m;
  boundMipmapped = mipmapped ? 1 : 0;
  if (mipmapped && !nameTable) {
    if (n >= 0) MakePendingMipTexture(n);
    if (m >= 0) MakePendingMipTexture(m);
  }
  auto textureOf = [&](int32_t k) -> GLuint {
    if (nameTable) return nameTable[k];
    if (!IsSpriteNumber(k)) return GLuint{0};  // no such sprite: no texture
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
  const bool secondOn = n >= 0 && m >= 0;
  // Every switch of the active unit makes the driver draw what it has
  // gathered so far, so unit 1 is visited only when its state changes: 2D
  // drawing, one sprite after another, then never leaves unit 0.
  if (secondOn || !secondUnitKnownOff_) {
    glEntryPoints.glActiveTextureARB(GL_TEXTURE1_ARB);
    if (secondOn) {
      glBindTexture(GL_TEXTURE_2D, textureOf(n));
      glEnable(GL_TEXTURE_2D);
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    glEntryPoints.glActiveTextureARB(GL_TEXTURE0_ARB);
    secondUnitKnownOff_ = !secondOn;
  }
  if (n < 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glBindTexture(GL_TEXTURE_2D, textureOf(m >= 0 ? m : n));
  glEnable(GL_TEXTURE_2D);
}

void GlRenderer::ForgetTextureUnits() { secondUnitKnownOff_ = false; }

void GlRenderer::ApplyTextureFilter() {
  const GLint filter = smoothing ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// The first texture holds the buffer the load built, bled and normal-mapped,
// so its level 0 read back is where the mip chain starts.
void GlRenderer::MakePendingMipTexture(int32_t n) {
  GlSpriteTextures& t = spriteTextures[n];
  if (!t.mipPending) return;
  t.mipPending = false;
  if (!glReady || !t.texture) return;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  GLint w = 0;
  GLint h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  RgbaImage buffer;
  if (SizeImage(buffer, w, h) && w > 0 && h > 0) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.pixels);
    SetUnpackState();
    MakeBoundTexture(&t.mipTexture, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
    UploadMipChain(buffer);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// The bleeding, the normal map and every mip level are made on the CPU in
// the one buffer that is uploaded, so a load allocates one texel buffer.
bool GlRenderer::UploadSpriteTexture(const RgbaImage& image, int32_t x, int32_t y, int32_t w,
                                     int32_t h, uint32_t* first, uint32_t* second, bool normalMap,
                                     bool nearest) {
  SpriteTextureOptions options;
  options.maxTextureSize = MaxTextureSide();
  options.nearest = nearest;
  options.normalMap = normalMap;
  RgbaImage buffer;
  if (!BuildSpriteTexture(image, x, y, w, h, options, buffer)) return false;
  SetUnpackState();
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  MakeBoundTexture(first, filter, filter);
  UploadLevel(0, buffer);
  if (!second) return true;
  MakeBoundTexture(second, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
  UploadMipChain(buffer);
  return true;
}

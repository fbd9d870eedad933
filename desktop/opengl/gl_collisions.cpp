// Collision masks: the alpha of a sprite's texture, read back once.
#include <GL/gl.h>

#include <new>

#include "desktop/opengl/gl_renderer.h"

const uint8_t* GlRenderer::CacheSpriteAlpha(int32_t n, int32_t* maskWidth, int32_t* maskHeight) {
  *maskWidth = 0;
  *maskHeight = 0;
  if (!IsSpriteNumber(n)) return nullptr;
  const SpriteRecord& sprite = sprites[n];
  AlphaMaskSize& size = alphaCacheSize[n];
  // A texture that changed size since its mask was read gets its mask read
  // again, so no test reads past the old one; so does the sprite of the
  // render target being drawn, whose picture changes with every draw.
  const bool drawnInto = currentTarget >= 0 && renderTargets[currentTarget].sprite == n;
  if (alphaCache[n] && (drawnInto || size.width != sprite.textureWidth ||
                        size.height != sprite.textureHeight)) {
    delete[] alphaCache[n];
    alphaCache[n] = nullptr;
  }
  if (!alphaCache[n]) {
    const GLuint texture = spriteTextures[n].texture;
    if (texture == 0 || !glReady) return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The mask takes the texture's own size, whatever the slot records.
    GLint w = 0;
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    uint8_t* mask = nullptr;
    if (w > 0 && h > 0 && w <= kLargestTextureSide && h <= kLargestTextureSide) {
      mask = new (std::nothrow) uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h)];
    }
    if (mask) {
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, mask);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!mask) return nullptr;
    alphaCache[n] = mask;
    size.width = static_cast<int16_t>(w);
    size.height = static_cast<int16_t>(h);
  }
  *maskWidth = size.width;
  *maskHeight = size.height;
  return alphaCache[n];
}

// Bitmap fonts: font n is sprite FirstFontSprite + n.
#include "desktop/font/default_font_image.h"
#include "desktop/opengl/gl_renderer.h"

bool GlRenderer::LoadFont(int32_t n, const char* path) {
  if (n < 0 || n >= kFontCount) return false;
  return LoadSprite(FirstFontSprite + n, path, fontKeyColor, false);
}

void GlRenderer::LoadDefaultFont(int32_t n) {
  if (n < 0 || n >= kFontCount) return;
  const int32_t s = FirstFontSprite + n;
  // Emptied first, so no collision mask of an earlier font outlives it.
  FreeSprite(s);
  RgbaImage image;
  if (!BuildDefaultFontImage(image)) return;
  if (!UploadSpriteTexture(image, 0, 0, 0, 0, &spriteTextures[s].texture, nullptr, false, true)) {
    return;
  }
  SpriteRecord& font = sprites[s];
  font.textureWidth = static_cast<int16_t>(image.width);
  font.imageWidth = static_cast<int16_t>(image.width);
  font.textureHeight = static_cast<int16_t>(image.height);
  font.imageHeight = static_cast<int16_t>(image.height);
}

/*
 * Binds the 3D engine to the desktop OpenGL renderer. World textures are uploaded through the
 * renderer's sprite upload, and their memory is estimated from power-of-two sides. Texture numbers
 * resolve either to a caller's list or to the renderer's sprite textures. Destruction frees the
 * shader slots, the shadow volume buffer and every slot's world textures.
 */
#include "scene3d/opengl/gl_zuvazede3z.h"

#include "desktop/image/rgba_image.h"
#include "desktop/image/sprite_texture.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"

GlZuvazede3Z::GlZuvazede3Z(GlRenderer* renderer) : Zuvazede3Z(renderer), glRenderer_(renderer) {}

// The meshes' GL objects go with the slots (their draw data deletes them).
GlZuvazede3Z::~GlZuvazede3Z() {
  for (uint32_t n = 0; n < kShaderSlotCount; ++n) DeleteShader(n);
  // A name of 0 means the buffer was never generated.
  if (volumeBuffer_ != 0 && glEntryPoints.glDeleteBuffersARB) glEntryPoints.glDeleteBuffersARB(1, &volumeBuffer_);
  for (ObjectSlot& slot : slots) {
    DeleteWorldTextures(slot.textures.items, slot.textures.count);
    // Resetting the count keeps a later pass over the slots from deleting the same names again.
    slot.textures.count = 0;
  }
}

uint32_t GlZuvazede3Z::MakeWorldTexture(const RgbaImage& image) {
  uint32_t name = 0;
  if (!glRenderer_ || !glRenderer_->UploadSpriteTexture(image, 0, 0, 0, 0, &name, nullptr, false, false)) {
    return 0;
  }
  return name;
}

int64_t GlZuvazede3Z::WorldTextureBytes(int64_t width, int64_t height) const {
  // The held bytes count twice, once for the texel buffer and once for the uploaded texture, on
  // top of the decoded picture.
  return width * height * kDecodingBytesPerPixel + 2 * WorldTextureHeldBytes(width, height);
}

int64_t GlZuvazede3Z::WorldTextureHeldBytes(int64_t width, int64_t height) const {
  // The readers ask only for pictures of at most 2^24 pixels.
  const int64_t texels = int64_t{TextureSideFor(static_cast<int32_t>(width))} *
                         TextureSideFor(static_cast<int32_t>(height));
  return texels * 4;
}

void GlZuvazede3Z::DeleteWorldTextures(const uint32_t* names, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // A name of 0 marks a texture that failed to upload and is skipped.
    if (names[i] != 0) glDeleteTextures(1, &names[i]);
  }
}

void GlZuvazede3Z::MultiplyCurrentMatrix(const float* m) { glMultMatrixf(m); }

uint32_t GlZuvazede3Z::TextureOf(int32_t k, const uint32_t* textures, int32_t textureCount) const {
  // A caller's list takes precedence even when k is a sprite number.
  if (textures) return k >= 0 && k < textureCount ? textures[k] : 0;
  if (!glRenderer_ || !IsSpriteNumber(k) || !glRenderer_->spriteTextures) return 0;
  const GlSpriteTextures& sprite = glRenderer_->spriteTextures[k];
  // The choice follows how the renderer bound its sprites: boundMipmapped selects the mipmapped
  // texture.
  return glRenderer_->boundMipmapped ? sprite.mipTexture : sprite.texture;
}

Zuvazede3Z* CreateGlZuvazede3Z(ZezaROZaderozi* renderer) {
  return new GlZuvazede3Z(static_cast<GlRenderer*>(renderer));
}

#include "scene3d/opengl/gl_zuvazede3z.h"

#include "desktop/image/rgba_image.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"

GlZuvazede3Z::GlZuvazede3Z(GlRenderer* renderer) : Zuvazede3Z(renderer), glRenderer_(renderer) {}

GlZuvazede3Z::~GlZuvazede3Z() {
  for (ObjectSlot& slot : slots) {
    DeleteWorldTextures(slot.textures.items, slot.textures.count);
    slot.textures.count = 0;
  }
}

void GlZuvazede3Z::UseShader(uint32_t n) {
  if (!glEntryPoints.glUseProgramObjectARB) return;
  currentShader = n;
  glEntryPoints.glUseProgramObjectARB(n < kShaderSlotCount ? shaders[n].program : 0);
}

uint32_t GlZuvazede3Z::MakeWorldTexture(const RgbaImage& image) {
  uint32_t name = 0;
  if (!glRenderer_ || !glRenderer_->UploadSpriteTexture(image, 0, 0, 0, 0, &name, nullptr, false, false)) {
    return 0;
  }
  return name;
}

void GlZuvazede3Z::DeleteWorldTextures(const uint32_t* names, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (names[i] != 0) glDeleteTextures(1, &names[i]);
  }
}

void GlZuvazede3Z::MultiplyCurrentMatrix(const float* m) { glMultMatrixf(m); }

// The debug drawings come with the rest of the 3D drawing; until then the
// hit commands answer without them.
void GlZuvazede3Z::DrawDebugSphere(Vec3, float, int32_t, int16_t) {}

void GlZuvazede3Z::DrawDebugBox(Vec3, Vec3, Vec3, Vec3, int32_t, int16_t) {}

void GlZuvazede3Z::DrawLine3D(Vec3, Vec3, int32_t, float) {}

Zuvazede3Z* CreateGlZuvazede3Z(ZezaROZaderozi* renderer) {
  return new GlZuvazede3Z(static_cast<GlRenderer*>(renderer));
}

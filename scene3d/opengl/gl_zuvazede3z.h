#pragma once
// GlZuvazede3Z: the 3D engine's desktop back end, drawing with OpenGL 1.1
// and the extension entry points the screen loaded. It holds the shader
// slots (the handheld has none).

#include <cstdint>

#include "scene3d/zuvazede3z.h"

class GlRenderer;

struct ShaderSlot {
  uint32_t program;
  uint32_t vertexShader;
  uint32_t fragmentShader;
};

class GlZuvazede3Z : public Zuvazede3Z {
 public:
  explicit GlZuvazede3Z(GlRenderer* renderer);
  // Deletes the world textures of every slot.
  ~GlZuvazede3Z() override;

  // Without shader support nothing changes.
  void UseShader(uint32_t n) override;
  uint32_t MakeWorldTexture(const RgbaImage& image) override;
  void DeleteWorldTextures(const uint32_t* names, int32_t count) override;
  void MultiplyCurrentMatrix(const float* m) override;
  void DrawDebugSphere(Vec3 centre, float radius, int32_t colour, int16_t width) override;
  void DrawDebugBox(Vec3 centre, Vec3 a, Vec3 b, Vec3 c, int32_t colour, int16_t width) override;
  void DrawLine3D(Vec3 from, Vec3 to, int32_t colour, float width) override;

  uint32_t currentShader = kNoShader;
  ShaderSlot shaders[kShaderSlotCount] = {};

 private:
  GlRenderer* glRenderer_;
};

// The 3D engine of the desktop program, for the renderer StartEngine made.
Zuvazede3Z* CreateGlZuvazede3Z(ZezaROZaderozi* renderer);

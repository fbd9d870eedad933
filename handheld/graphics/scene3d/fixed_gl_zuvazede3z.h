#pragma once
// FixedGlZuvazede3Z: the 3D engine's handheld back end. It draws through the
// fixed-point front end into the software rasterizer: a perspective
// projection, the camera, culling and the depth buffer, and every mesh frame
// as a draw list compiled once when the mesh is built. There is no fog,
// lighting, effect, shader, frustum test, debug drawing or projection
// query: those operations do nothing or answer as if nothing were there.
// A drawn mesh shows frame a as compiled (no blending, no texture scroll).

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/zuvazede3z.h"

// A world's texture: RGB565 texels, the colour key where the image was
// transparent. It is bound with its own key, switched on only when it has
// transparent texels, as a sprite's image is.
struct WorldTexture565 {
  uint16_t* pixels = nullptr;  // null: a free entry
  int32_t width = 0;
  int32_t height = 0;
  uint8_t hasKeyTexels = 0;
};

class FixedGlZuvazede3Z : public Zuvazede3Z {
 public:
  explicit FixedGlZuvazede3Z(ZezaROZaderozi* renderer);
  // Frees the world textures; the meshes delete their draw lists.
  ~FixedGlZuvazede3Z() override;

  // A perspective projection with the renderer's viewport aspect (fov <= 0
  // included: the handheld has no orthographic scene), the depth test on,
  // camera at the origin looking down -z, no culling, no texture. The depth
  // buffer is left as it is: the frame clears it.
  void Begin3DMode(float nearPlane, float farPlane, float fov) override;
  void SetCamera(float px, float py, float pz, float tx, float ty, float tz) override;
  void ApplyLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                   float upY, float upZ) override;
  void SetCullMode(int32_t mode) override;
  // Every entry of the front end's depth buffer to the farthest depth.
  void ClearDepthBuffer() override;
  void MultiplyCurrentMatrix(const float* m) override;

  // Frame a (clamped to the frames there are) placed by the current level;
  // with a world's list, texture a of the mesh bound first.
  void DrawMesh(MeshObjectX& mesh, int32_t frameA, int32_t frameB, float weight, bool interpolate,
                const uint32_t* textures, int32_t textureCount) override;
  // A world binds its own textures mesh by mesh; the texture bound before
  // is bound again after it.
  void DrawObject(int32_t n, int32_t frameA, int32_t frameB, float weight, bool interpolate) override;
  // Compiles the frames' draw lists; false when one could not be had.
  bool MeshBuilt(MeshObjectX& mesh) override;
  // The lists: the mesh's draw data, a list's record (twice: the table is
  // copied as it grows) and storage for each frame, a vertex and an index
  // for each corner, and the floats each corner of the largest frame is
  // compiled from.
  DrawDataBytes DrawDataCost() const override;
  // The picture as decoded and its RGB565 texels; the world keeps the texels.
  int64_t WorldTextureBytes(int64_t width, int64_t height) const override;
  int64_t WorldTextureHeldBytes(int64_t width, int64_t height) const override;

  // Names count from 1; 0 when the texels could not be had.
  uint32_t MakeWorldTexture(const RgbaImage& image) override;
  void DeleteWorldTextures(const uint32_t* names, int32_t count) override;
  // The texels of a name, null for none.
  const WorldTexture565* WorldTextureOf(uint32_t name) const;

  // What does nothing here. Leaving a scene keeps the shadow-pass flag:
  // there is no pass to close.
  void Leave3DMode() override {}
  void ExtractFrustumPlanes() override {}
  bool IsSphereInFrustum(float, float, float, float) override { return true; }
  void SetFog(int32_t, bool, float, float) override {}
  void SetLight(int32_t, int32_t, float, float, float, float, float, float, float, bool) override {}
  void DrawAxes(float, float, float) override {}
  void DrawDot3D(Vec3, int32_t, float) override {}
  void DrawLine3D(Vec3, Vec3, int32_t, float) override {}
  void DrawDebugSphere(Vec3, float, int32_t, int16_t) override {}
  void DrawDebugBox(Vec3, Vec3, Vec3, Vec3, int32_t, int16_t) override {}
  bool ProjectPoint(float, float, float, float*, float*, float*) override { return false; }
  bool UnprojectPoint(float, float, float, float*, float*, float*) override { return false; }
  bool LoadShader(uint32_t, const char*, const char*, ShaderLogSink) override { return false; }
  void UseShader(uint32_t) override {}
  void SetShaderFloat(const char*, float) override {}
  void SetCelShades(const uint8_t*, int32_t) override {}

 private:
  void BindWorldTexture(int32_t index, const uint32_t* textures, int32_t textureCount);

  GrowArray<WorldTexture565> worldTextures_{128, 512};
};

// The 3D engine of the handheld program, for the renderer StartEngine made.
Zuvazede3Z* CreateFixedGlZuvazede3Z(ZezaROZaderozi* renderer);

#pragma once
// GlZuvazede3Z: the 3D engine's desktop back end, drawing with OpenGL 1.1
// and the extension entry points the screen loaded (each may be missing:
// no buffers draws from client arrays, no multitexture one texture unit and
// no effects' texture set-up, no shader objects no shaders). It holds the
// shader slots (the handheld has none).

#include <cstdint>

#include "scene3d/opengl/gl_mesh_draw_data.h"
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
  // Deletes every shader, every mesh's GL objects and the world textures.
  ~GlZuvazede3Z() override;

  // Modes and camera (gl_camera.cpp).
  void Begin3DMode(float nearPlane, float farPlane, float fov) override;
  // Clears the depth buffer, then Begin3DMode.
  void StartScene(float nearPlane, float farPlane, float fov) override;
  void SetCamera(float px, float py, float pz, float tx, float ty, float tz) override;
  void ApplyLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                   float upY, float upZ) override;
  // From the projection and modelview matrices GL holds now.
  void ExtractFrustumPlanes() override;
  bool IsSphereInFrustum(float x, float y, float z, float radius) override;
  void SetFog(int32_t colour, bool exponential, float a, float b) override;
  void SetCullMode(int32_t mode) override;
  void ClearDepthBuffer() override;
  bool ProjectPoint(float x, float y, float z, float* windowX, float* windowY, float* windowZ) override;
  bool UnprojectPoint(float windowX, float windowY, float windowZ, float* x, float* y, float* z) override;

  // Lights and the shadow pass (gl_lights.cpp).
  void SetLight(int32_t n, int32_t colour, float x, float y, float z, float dx, float dy, float dz, float cutoff,
                bool drawDebug) override;
  // Opening: only the stencil counts from now on. Closing: every pixel
  // with a stencil value darkened by black at half alpha, then the 2D
  // state on the whole screen with the matrices and the cull mode back.
  void SetShadowPass(bool on) override;
  // Counts the volume of the lit faces' silhouette (and with caps the lit
  // faces and the unlit ones at infinity) into the stencil buffer: front
  // faces up, back faces down. Light in the mesh's space.
  void DrawShadowVolume(MeshObjectX& mesh, const MeshVertex* triangles, int32_t vertexCount, Vec3 light,
                        bool caps);

  // Debug drawing (gl_debug_drawing.cpp): each sets what it needs and puts
  // back lighting, the colour with the renderer's alpha, line width and
  // point size 1 and the modelview matrix.
  void DrawAxes(float x, float y, float z) override;
  void DrawDot3D(Vec3 point, int32_t colour, float size) override;
  void DrawLine3D(Vec3 from, Vec3 to, int32_t colour, float width) override;
  void DrawDebugSphere(Vec3 centre, float radius, int32_t colour, int16_t width) override;
  void DrawDebugBox(Vec3 centre, Vec3 a, Vec3 b, Vec3 c, int32_t colour, int16_t width) override;

  // Shaders (gl_shaders.cpp).
  bool LoadShader(uint32_t n, const char* vertexFile, const char* fragmentFile, ShaderLogSink sink) override;
  // Without shader support nothing changes.
  void UseShader(uint32_t n) override;
  void SetShaderFloat(const char* name, float value) override;
  // The compile (or link) status of a GL object; a failure hands the
  // object's info log to the sink ("" for an empty one).
  bool CheckShaderStatus(uint32_t object, bool compile, ShaderLogSink sink);
  // Deletes slot n's program and shaders (n above 254: nothing).
  void DeleteShader(uint32_t n);

  // Meshes and effects (gl_mesh_drawing.cpp, gl_mesh_effects.cpp).
  void DrawMesh(MeshObjectX& mesh, int32_t frameA, int32_t frameB, float weight, bool interpolate,
                const uint32_t* textures, int32_t textureCount) override;
  void SetCelShades(const uint8_t* steps, int32_t count) override;
  // The mesh's cel texture, once: a row per colour, the steps across.
  void BuildCelTexture(MeshObjectX& mesh);

  uint32_t MakeWorldTexture(const RgbaImage& image) override;
  // The picture as decoded, the power-of-two texel buffer made of it and
  // the texture uploaded from that; the world keeps the texture.
  int64_t WorldTextureBytes(int64_t width, int64_t height) const override;
  int64_t WorldTextureHeldBytes(int64_t width, int64_t height) const override;
  void DeleteWorldTextures(const uint32_t* names, int32_t count) override;
  void MultiplyCurrentMatrix(const float* m) override;

  uint32_t currentShader = kNoShader;
  ShaderSlot shaders[kShaderSlotCount] = {};
  // "No OpenGL 2.0 Shader Support" goes to the log once.
  uint8_t shaderMessagePending = 1;

 private:
  struct MeshDraw;  // one DrawMesh call's choices (gl_mesh_drawing.cpp)

  // The texture of number k: entry k of the list when there is one (0
  // outside it), else sprite k's (mipmapped when bound so).
  uint32_t TextureOf(int32_t k, const uint32_t* textures, int32_t textureCount) const;
  void ChooseMeshSource(MeshDraw& draw);
  void BindMeshArrays(MeshDraw& draw);
  void ReleaseMeshArrays(MeshDraw& draw);
  void SetUpMeshTextures(MeshDraw& draw);
  void SetUpEffectTextures(MeshDraw& draw);
  void DrawCelOutline(MeshDraw& draw);
  void DrawMeshShadow(MeshDraw& draw);
  void CloseShadowPass();
  // The colour and states the debug drawings share.
  void EndDebugDrawing();

  GlRenderer* glRenderer_;
  // The shadow volume's corners (x, y, z, w), grown, never shrunk, and the
  // buffer both passes draw them from.
  GrowArray<float> volume_{128, 512};
  uint32_t volumeBuffer_ = 0;
};

// The 3D engine of the desktop program, for the renderer StartEngine made.
Zuvazede3Z* CreateGlZuvazede3Z(ZezaROZaderozi* renderer);

/*
 * A test double for the 3D back end: each override either appends a readable line to calls or
 * stores its arguments in a typed list, and tests inspect these public vectors after running
 * engine code. State set by Begin3DMode and SetCamera lands in the inherited fields, as a live
 * back end would leave it. Texture names come from a running counter and are never reused within
 * one scene, and the destructor hands every slot's textures back through DeleteWorldTextures, so
 * tests can compare made against deleted.
 */
#pragma once
// A 3D back end that draws nothing and records what the shared engine and
// the commands asked of it: world textures made and deleted, matrices,
// debug drawings, meshes drawn, scene calls.

#include <string>
#include <vector>

#include "desktop/image/rgba_image.h"
#include "scene3d/zuvazede3z.h"

struct RecordedTexture {
  uint32_t name;
  int32_t width;
  int32_t height;
  uint32_t firstPixel;  // RGBA bytes of pixel (0, 0), lowest byte red
};

struct RecordedDrawing {
  std::string kind;  // "sphere", "box", "line", "dot"
  Vec3 points[4];    // sphere: centre; box: centre, a, b, c; line: from, to
  float size;        // sphere radius, dot size
  int32_t colour;
  float width;
};

class RecordingScene : public Zuvazede3Z {
 public:
  explicit RecordingScene(ZezaROZaderozi* renderer = nullptr) : Zuvazede3Z(renderer) {}
  ~RecordingScene() override {
    // Going through the override rather than a base routine puts every name still held by a slot
    // into deleted as well.
    for (ObjectSlot& slot : slots) DeleteWorldTextures(slot.textures.items, slot.textures.count);
  }

  void Begin3DMode(float nearPlane, float farPlane, float fov) override {
    calls.push_back("Begin3DMode");
    this->nearPlane = nearPlane;
    this->farPlane = farPlane;
    outlineTan = fov;
    // Cull mode, the effect light and the transform stack are reset, so each 3D pass starts from
    // the same state whatever the last pass left.
    cullMode = 0;
    effectOn = 0;
    PopAllTransformLevels();
  }
  void SetCamera(float px, float py, float pz, float tx, float ty, float tz) override {
    calls.push_back("SetCamera");
    const float p[6] = {px, py, pz, tx, ty, tz};
    for (int i = 0; i < 3; ++i) {
      cameraPosition[i] = p[i];
      cameraTarget[i] = p[3 + i];
    }
    // A camera change also drops every pushed transform level.
    PopAllTransformLevels();
  }
  void ApplyLookAt(float, float, float, float, float, float, float, float, float) override {
    calls.push_back("ApplyLookAt");
  }
  void ExtractFrustumPlanes() override { calls.push_back("ExtractFrustumPlanes"); }
  // Every sphere counts as in view, so no mesh is held back from meshesDrawn by culling.
  bool IsSphereInFrustum(float, float, float, float) override { return true; }
  void SetFog(int32_t colour, bool exponential, float a, float b) override {
    calls.push_back("SetFog " + std::to_string(colour) + (exponential ? " exp " : " linear ") + std::to_string(a) +
                    " " + std::to_string(b));
  }
  void SetCullMode(int32_t mode) override {
    cullMode = static_cast<int8_t>(mode);
    calls.push_back("SetCullMode " + std::to_string(mode));
  }
  void ClearDepthBuffer() override { calls.push_back("ClearDepthBuffer"); }
  void SetLight(int32_t n, int32_t colour, float x, float y, float z, float, float, float, float cutoff,
                bool drawDebug) override {
    // Negative light numbers go to the effect light and leave no entry in calls.
    if (n < 0) {
      SetEffectLight(n, colour, x, y, z, cutoff);
      return;
    }
    calls.push_back("SetLight " + std::to_string(n) + (drawDebug ? " debug" : ""));
  }
  void DrawAxes(float, float, float) override { calls.push_back("DrawAxes"); }
  void DrawDot3D(Vec3 point, int32_t colour, float size) override {
    drawings.push_back({"dot", {point}, 0.0f, colour, size});
  }
  bool ProjectPoint(float x, float y, float z, float* wx, float* wy, float* wz) override {
    // With projects false the outputs stay untouched; otherwise each axis is shifted by a
    // different amount, e.g. (0, 0, 0) comes out (1, 2, 3), so a test can tell a projected point
    // from its input.
    if (!projects) return false;
    *wx = x + 1.0f;
    *wy = y + 2.0f;
    *wz = z + 3.0f;
    return true;
  }
  bool UnprojectPoint(float wx, float wy, float wz, float* x, float* y, float* z) override {
    // The asked point is recorded before the projects check, so a failing call still shows what it
    // was given.
    unprojected = {wx, wy, wz};
    if (!projects) return false;
    *x = wx;
    *y = wy;
    *z = wz;
    return true;
  }
  bool LoadShader(uint32_t n, const char* vertexFile, const char* fragmentFile, ShaderLogSink sink) override {
    calls.push_back("LoadShader " + std::to_string(n) + " " + vertexFile + " " + fragmentFile);
    // The sink, when given, always receives one fixed line; success depends only on the slot
    // number being below kShaderSlotCount.
    if (sink) sink("shader log");
    return n < kShaderSlotCount;
  }
  void UseShader(uint32_t n) override { shadersUsed.push_back(n); }
  void SetShaderFloat(const char* name, float value) override {
    calls.push_back(std::string("SetShaderFloat ") + name + " " + std::to_string(value));
  }
  void SetCelShades(const uint8_t* steps, int32_t count) override { celShades.assign(steps, steps + count); }
  void DrawMesh(MeshObjectX& mesh, int32_t frameA, int32_t frameB, float weight, bool interpolate,
                const uint32_t* textures, int32_t textureCount) override {
    // Only the caller's textures pointer is kept, not the names it points at.
    meshesDrawn.push_back({&mesh, frameA, frameB, weight, interpolate, textures, textureCount});
  }
  uint32_t MakeWorldTexture(const RgbaImage& image) override {
    const uint8_t* p = image.pixels;
    // Bytes 0x11, 0x22, 0x33, 0x44 pack to 0x44332211; an image without pixels records 0.
    const uint32_t first = p ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24) : 0;
    made.push_back({nextName, image.width, image.height, first});
    // Names run 101, 102, … in the order textures are made.
    return nextName++;
  }
  void DeleteWorldTextures(const uint32_t* names, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) deleted.push_back(names[i]);
  }
  // Only the last matrix is kept; each call overwrites the one before.
  void MultiplyCurrentMatrix(const float* m) override { multiplied.assign(m, m + 16); }
  void DrawDebugSphere(Vec3 centre, float radius, int32_t colour, int16_t width) override {
    // The line width is stored in the float field that lines and dots share.
    drawings.push_back({"sphere", {centre}, radius, colour, static_cast<float>(width)});
  }
  void DrawDebugBox(Vec3 centre, Vec3 a, Vec3 b, Vec3 c, int32_t colour, int16_t width) override {
    drawings.push_back({"box", {centre, a, b, c}, 0.0f, colour, static_cast<float>(width)});
  }
  void DrawLine3D(Vec3 from, Vec3 to, int32_t colour, float width) override {
    drawings.push_back({"line", {from, to}, 0.0f, colour, width});
  }

  struct MeshDrawn {
    const MeshObjectX* mesh;
    int32_t frameA, frameB;
    float weight;
    bool interpolate;
    const uint32_t* textures;
    int32_t textureCount;
  };

  // Tests set this false to make both projection calls fail.
  bool projects = true;
  Vec3 unprojected;
  std::vector<std::string> calls;
  std::vector<uint8_t> celShades;
  std::vector<MeshDrawn> meshesDrawn;
  uint32_t nextName = 101;
  std::vector<RecordedTexture> made;
  std::vector<uint32_t> deleted;
  std::vector<uint32_t> shadersUsed;
  std::vector<float> multiplied;
  std::vector<RecordedDrawing> drawings;
};

#pragma once
// Zuvazede3Z: the 3D engine, shared by both programs. It owns the object
// slots and the transform stack, and loads, builds, saves and hit-tests
// objects. What touches the screen is a back end's: this class declares
// those operations virtual, as the renderer does, and each program derives
// its back end (the desktop's is GlZuvazede3Z in scene3d/opengl/).
// Constructing it draws nothing.

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object_x.h"
#include "scene3d/model_build_bytes.h"
#include "scene3d/vec3.h"

class ZezaROZaderozi;
struct RgbaImage;

// What the image readers build to decode a picture, a pixel: its rows as
// the file holds them (up to 4 bytes) and the picture made of them (4).
inline constexpr int64_t kDecodingBytesPerPixel = 8;

// What either program gives a world: what two of the largest text models
// build with nothing made to draw them, about 770 MB. The handheld's own
// model bound, lists included, is within it.
inline constexpr int64_t kWorldLimit = 2 * kModelBuildLimit;

inline constexpr int32_t kObjectSlotCount = 4096;
inline constexpr int32_t kShaderSlotCount = 255;
inline constexpr int32_t kTransformLevelCount = 16;
inline constexpr int32_t kLevelEntryCount = 16;  // rotations or user matrices a level holds
inline constexpr uint32_t kNoShader = 0xFFFFFFFFu;  // any value above 254

// Takes the shader compiler's messages (a 0-terminated text).
using ShaderLogSink = void (*)(const char* text);

// What the effect light does to the meshes drawn (effectMode).
inline constexpr uint8_t kEffectBump = 1;    // dot-3 bump mapping
inline constexpr uint8_t kEffectCel = 2;     // cel shading with an outline
inline constexpr uint8_t kEffectShadow = 3;  // stencil shadow volumes

// Objects 0..4095; the operations do nothing for other numbers.
constexpr bool IsObjectNumber(int32_t n) { return n >= 0 && n < kObjectSlotCount; }

struct ObjectSlot {
  uint8_t loaded = 0;
  uint8_t isWorld = 0;
  GrowArray<MeshObjectX> meshes{128, 512};
  GrowArray<uint32_t> textures{128, 512};  // a world's textures, back-end names
};

// One level of the object transform stack. Its matrix (16 floats, column
// order) is the parent's until the level is composed:
//   Parent x U0 x ... x Uk x T x Rn x ... x R0 x S.
struct TransformLevel {
  int32_t userMatrixCount;
  int32_t rotationCount;
  float rotations[kLevelEntryCount][4];  // angle in degrees, axis x, y, z
  float scale[3];
  float translation[3];
  float userMatrices[kLevelEntryCount][16];
  float matrix[16];
  int32_t composed;
};

// How a primitive type of the builder codes: 0 list, 2 fan, any other strip.
int32_t MarkerForPrimitiveType(int32_t type);

class Zuvazede3Z {
 public:
  explicit Zuvazede3Z(ZezaROZaderozi* renderer);
  virtual ~Zuvazede3Z();
  Zuvazede3Z(const Zuvazede3Z&) = delete;
  Zuvazede3Z& operator=(const Zuvazede3Z&) = delete;

  // --- The back end's operations ---
  // Modes and camera. Begin3DMode turns the 2D state into a scene's:
  // viewport, projection (fov <= 0 orthographic), depth test, the camera at
  // the origin looking down -z, level 0 with the identity, no culling, no
  // effect, no texture offset, no texture.
  virtual void Begin3DMode(float nearPlane, float farPlane, float fov) = 0;
  // What BEGIN3DMODE asks of the back end before its own resets: the
  // desktop clears the depth buffer first, the handheld does not.
  virtual void StartScene(float nearPlane, float farPlane, float fov) { Begin3DMode(nearPlane, farPlane, fov); }
  // The camera at p looking at t with the stored up vector; level 0 again.
  virtual void SetCamera(float px, float py, float pz, float tx, float ty, float tz) = 0;
  // Replaces the current matrix by the look-at matrix.
  virtual void ApplyLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                           float targetZ, float upX, float upY, float upZ) = 0;
  virtual void ExtractFrustumPlanes() = 0;
  // False when the sphere lies wholly outside one frustum plane.
  virtual bool IsSphereInFrustum(float x, float y, float z, float radius) = 0;
  // colour -1: no fog; linear from a to b (both 0: the scene's near and
  // far), or exponential of density a.
  virtual void SetFog(int32_t colour, bool exponential, float a, float b) = 0;
  // 0 no culling, 1 drops faces counter-clockwise on the screen, -1
  // clockwise ones; any other value is stored only.
  virtual void SetCullMode(int32_t mode) = 0;
  virtual void ClearDepthBuffer() = 0;

  // Lights: n 0..7 (wrapping) a light of the back end, cutoff 0 off; a
  // negative n the effect light (SetEffectLight).
  virtual void SetLight(int32_t n, int32_t colour, float x, float y, float z, float dx, float dy,
                        float dz, float cutoff, bool drawDebug) = 0;
  // Opens or closes the stencil shadow pass; nothing when already so.
  virtual void SetShadowPass(bool on);
  // What leaving a scene does to the 3D state before the 2D state comes
  // back: closes the shadow pass.
  virtual void Leave3DMode() { SetShadowPass(false); }

  // Debug drawing (colours 0x00BBGGRR): axes of length 20 in world
  // coordinates, a dot, a line, a wire sphere, the edges of a box.
  virtual void DrawAxes(float x, float y, float z) = 0;
  virtual void DrawDot3D(Vec3 point, int32_t colour, float size) = 0;
  virtual void DrawLine3D(Vec3 from, Vec3 to, int32_t colour, float width) = 0;
  virtual void DrawDebugSphere(Vec3 centre, float radius, int32_t colour, int16_t width) = 0;
  virtual void DrawDebugBox(Vec3 centre, Vec3 a, Vec3 b, Vec3 c, int32_t colour, int16_t width) = 0;

  // Points between the scene and the window through the back end's
  // current matrices and viewport; false, outputs untouched, when the
  // point cannot be carried (or the back end cannot say).
  virtual bool ProjectPoint(float x, float y, float z, float* windowX, float* windowY, float* windowZ) = 0;
  virtual bool UnprojectPoint(float windowX, float windowY, float windowZ, float* x, float* y, float* z) = 0;

  // Shaders: slots 0..254 built from a vertex and a fragment source file;
  // the sink takes the compiler's messages. Without support LoadShader
  // answers false and the others do nothing.
  virtual bool LoadShader(uint32_t n, const char* vertexFile, const char* fragmentFile, ShaderLogSink sink) = 0;
  // Makes shader slot n current; above 254 back to the fixed pipeline.
  virtual void UseShader(uint32_t n) = 0;
  virtual void SetShaderFloat(const char* name, float value) = 0;

  // Replaces the cel-shading steps (count <= 0: one full step) and, for a
  // real list, drops every cel texture made with the old ones.
  virtual void SetCelShades(const uint8_t* steps, int32_t count) = 0;

  // Draws one mesh placed by the current level: the frames a and b blended
  // by the weight (ChooseDrawnFrames), culled by the frustum, textured by
  // the bound sprites, or by the given list of world textures when there
  // is one (numbers outside it bind none).
  virtual void DrawMesh(MeshObjectX& mesh, int32_t frameA, int32_t frameB, float weight, bool interpolate,
                        const uint32_t* textures, int32_t textureCount) = 0;
  // Draws object n: a model's first mesh, or every mesh of a world with its
  // own textures. Objects outside 0..4095 draw nothing.
  virtual void DrawObject(int32_t n, int32_t frameA, int32_t frameB, float weight, bool interpolate);

  // A texture of the whole decoded image (linear filtering, no second
  // texture, no normal map) for a world's list; 0 when none could be made.
  virtual uint32_t MakeWorldTexture(const RgbaImage& image) = 0;
  // What loading a world's picture of width x height builds, as the
  // world's bound counts it: the picture as the readers decode it
  // (kDecodingBytesPerPixel) and what MakeWorldTexture makes of it.
  virtual int64_t WorldTextureBytes(int64_t width, int64_t height) const {
    return width * height * kDecodingBytesPerPixel + WorldTextureHeldBytes(width, height);
  }
  // What the world holds of that picture once loaded: its texture.
  virtual int64_t WorldTextureHeldBytes(int64_t width, int64_t height) const { return width * height * 4; }
  // Deletes textures MakeWorldTexture made; 0 entries are skipped.
  virtual void DeleteWorldTextures(const uint32_t* names, int32_t count) = 0;
  // Multiplies the back end's current matrix by m (column order).
  virtual void MultiplyCurrentMatrix(const float* m) = 0;

  // --- Scene state both back ends share ---
  // The up vector of the next SetCamera.
  void SetCameraUp(float x, float y, float z);
  // A directional light from the camera's position towards the world's
  // origin (for a negative n the effect light at the camera).
  void SetHeadLight(int32_t n, int32_t colour);
  // The effect light (n < 0): on unless the cutoff is 0; -1 dot-3 bump
  // mapping, -3 stencil shadows (opening or closing the pass), any other
  // cel shading.
  void SetEffectLight(int32_t n, int32_t colour, float x, float y, float z, float cutoff);

  // --- Objects ---
  // Fills slot n from a model or world file (";DDW" at its start); the slot
  // is emptied first. True when it now holds a loaded object.
  bool LoadObject(const char* path, int32_t n);
  // Reads a world file into the slot (emptied by the caller): always true.
  bool LoadWorldFile(const char* path, ObjectSlot& slot, int32_t keyColour);
  // Writes slot n's first mesh as a packed model file: 1 when written, 0
  // for a slot without a mesh or a failed write.
  int32_t SaveObject(const char* path, int32_t n);
  // Builds slot n vertex by vertex; the first primitive is of the given type.
  void BeginObject(int32_t n, int32_t type);
  void AddPrimitiveMarker(int32_t type);
  void AddObjectVertex(float x, float y, float z, float u, float v, uint32_t colour);
  // Packs, computes normals by normalMode, builds triangles and bounds; too
  // few records or too many colours leave the slot loaded with an empty mesh.
  void EndObject();
  // Meshes cleared (storage released with release) and the count 0, world
  // textures deleted, flags 0.
  void EmptySlot(ObjectSlot& slot, bool release);
  // Prepares a loaded mesh: its triangles and their bounds, then what the
  // back end derives from them (MeshBuilt). False when memory ran out for
  // the triangles of a frame or for what the back end derives.
  bool PrepareMesh(MeshObjectX& mesh);
  // PrepareMesh for a mesh read from the file at path when its load builds
  // at most room bytes (MeshLoadBytes): what it holds then (MeshHeldBytes).
  // Otherwise, or when the build fails, -1, the mesh left as a failed read
  // leaves it: "# malloc error" and the path logged, the mesh emptied.
  int64_t PrepareReadMesh(MeshObjectX& mesh, const char* path, int64_t room);
  // A mesh's triangles were rebuilt: a back end that draws from data made
  // once per build (the handheld's draw lists) makes it here. False when
  // memory ran out for it.
  virtual bool MeshBuilt(MeshObjectX&) { return true; }
  // What MeshBuilt makes for a mesh, as the bounds count it: nothing here.
  virtual DrawDataBytes DrawDataCost() const { return {}; }
  // The most a model's load may build here: what the largest text model's
  // load builds with what this back end makes to draw it.
  virtual int64_t BuildLimit() const { return ModelBuildBytes(kLargestModel, DrawDataCost()); }
  // The most a world may hold (kWorldLimit): its entries as loaded (models,
  // textures), and beside them what the entry being loaded builds and frees
  // again.
  virtual int64_t WorldLimit() const { return kWorldLimit; }
  // What the load of a read mesh builds here (ModelBuildBytes).
  int64_t MeshLoadBytes(const MeshObject& mesh) const { return ModelBuildBytes(ReadMeshShape(mesh), DrawDataCost()); }
  // What a read mesh holds here once loaded (ModelHeldBytes).
  int64_t MeshHeldBytes(const MeshObject& mesh) const { return ModelHeldBytes(ReadMeshShape(mesh), DrawDataCost()); }

  // --- Transforms ---
  void ComposeObjectMatrix();
  // ComposeObjectMatrix, then the back end's current matrix times it.
  void ApplyObjectMatrix();
  // Opens the next level from the current one; nothing on the last level.
  void PushTransformLevel();
  // Back one level (true); at level 0 resets level 0 (false).
  bool PopTransformLevel();
  // Pops until level 0 holds the identity, as every scene and camera starts.
  void PopAllTransformLevels();
  // The current level starts again from its parent: no rotations, no user
  // matrices, scale and translation kept for the caller to overwrite.
  void ResetLevelToParent();
  void SetTextureOffset(float u, float v);
  // Appends to the current level (the 17th and later are ignored).
  void AddRotation(float angle, float x, float y, float z);
  // False, with nothing changed, when the level holds 16 already.
  bool AddUserMatrix(const float* m);

  // --- Hit tests: the object where the current level draws it, shapes in
  // world coordinates. A ray's or cone's non-zero direction counts as its
  // unit direction, a zero one hits nothing ---
  bool MeshHitsBox(const MeshObjectX& mesh, int32_t frame, Vec3 centre, Vec3 a1, Vec3 a2, Vec3 a3);
  bool ObjectHitsBox(int32_t n, int32_t frame, Vec3 centre, Vec3 a1, Vec3 a2, Vec3 a3);
  bool MeshHitsSphere(const MeshObjectX& mesh, int32_t frame, float radius, Vec3 centre);
  bool ObjectHitsSphere(int32_t n, int32_t frame, float radius, Vec3 centre);
  // The signed distance in world units to the nearest hit: the smallest
  // positive, else the negative nearest 0, else 0 (no hit).
  float MeshRayDistance(const MeshObjectX& mesh, int32_t frame, Vec3 start, Vec3 direction);
  float ObjectRayDistance(int32_t n, int32_t frame, Vec3 start, Vec3 direction);
  // 1.0 when a triangle reaches into the cone (half-angle in degrees), else 0.0.
  float MeshHitsCone(const MeshObjectX& mesh, int32_t frame, Vec3 apex, Vec3 direction, float halfAngle);
  float ObjectHitsCone(int32_t n, int32_t frame, Vec3 apex, Vec3 direction, float halfAngle);

  GrowArray<ObjectSlot> slots{128, 512};
  float frustumPlanes[6][4] = {};
  uint8_t shadowPass = 0;
  int8_t cullMode = 0;
  TransformLevel levels[kTransformLevelCount];
  int32_t currentLevel = 0;
  float viewMatrix[16] = {};
  float textureOffsetU = 0.0f;
  float textureOffsetV = 0.0f;
  uint8_t lightMask = 0;
  uint8_t sphereMapping = 0;
  ZezaROZaderozi* renderer;
  uint8_t effectOn = 0;
  uint8_t effectMode = 0;
  float effectLightPosition[3] = {};
  float effectLightColour[3] = {};
  float cameraUp[3] = {0.0f, 1.0f, 0.0f};
  float cameraPosition[3] = {};
  float cameraTarget[3] = {};
  float outlineTan = 0.0f;
  float nearPlane = 0.0f;
  float farPlane = 0.0f;
  int32_t normalMode = 2;  // EndObject's normals: 0 none, 1 flat, 2 smooth
  // The slot being built, -1 when none.
  int32_t ObjectUnderConstruction = -1;

 private:
  // Frame 0's raw list of the object being built; null when none is.
  GrowArray<MeshVertex>* BuildingList();
};

#pragma once
// Zuvazede3Z: the 3D engine. It owns the 3D object slots, the shader slots
// and the transform stack, and draws through the renderer. Constructing it
// makes no OpenGL call.

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object_x.h"

class ZezaROZaderozi;

inline constexpr int32_t kObjectSlotCount = 4096;
inline constexpr int32_t kShaderSlotCount = 255;
inline constexpr int32_t kTransformLevelCount = 16;
inline constexpr uint32_t kNoShader = 0xFFFFFFFFu;  // any value above 254

struct ObjectSlot {
  uint8_t loaded = 0;
  uint8_t isWorld = 0;
  GrowArray<MeshObjectX> meshes{128, 512};
  GrowArray<uint32_t> textures{128, 512};  // GL texture names of a world
};

struct TransformLevel {
  int32_t userMatrixCount;
  int32_t rotationCount;
  float rotations[16][4];  // angle in degrees, axis x, y, z
  float scale[3];
  float translation[3];
  float userMatrices[16][16];
  float matrix[16];
  int32_t composed;
};

struct ShaderSlot {
  uint32_t program;
  uint32_t vertexShader;
  uint32_t fragmentShader;
};

class Zuvazede3Z {
 public:
  explicit Zuvazede3Z(ZezaROZaderozi* renderer);
  virtual ~Zuvazede3Z();
  Zuvazede3Z(const Zuvazede3Z&) = delete;
  Zuvazede3Z& operator=(const Zuvazede3Z&) = delete;

  // Opens or closes the stencil shadow pass; nothing when already so.
  void SetShadowPass(bool on);
  // Makes shader slot n current; n above 254 returns to the fixed pipeline.
  // Without shader support nothing changes.
  void UseShader(uint32_t n);

  GrowArray<ObjectSlot> slots{128, 512};
  float frustumPlanes[6][4] = {};
  uint32_t currentShader = kNoShader;
  ShaderSlot shaders[kShaderSlotCount] = {};
  uint8_t shadowPass = 0;
  int8_t cullMode = 0;
  TransformLevel levels[kTransformLevelCount];
  int32_t currentLevel = 0;
  float viewMatrix[16];
  float textureOffsetU;
  float textureOffsetV;
  uint8_t lightMask = 0;
  uint8_t sphereMapping;
  ZezaROZaderozi* renderer;
  uint8_t effectOn;
  uint8_t effectMode;
  float effectLightPosition[3];
  float effectLightColour[3];
  float cameraUp[3];
  float cameraPosition[3];
  float cameraTarget[3];
  float outlineTan;
  float nearPlane;
  float farPlane;
  int32_t normalMode = 2;
};

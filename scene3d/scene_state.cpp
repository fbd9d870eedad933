// The scene operations both back ends share: the camera's up vector, the
// head light, the effect light and which meshes an object draws.
#include <cmath>

#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "scene3d/zuvazede3z.h"

namespace {

// A world mesh's texture number, -1 (none) outside the slot's list.
int32_t WorldTexture(int32_t k, int32_t count) { return k >= 0 && k < count ? k : -1; }

}  // namespace

void Zuvazede3Z::SetCameraUp(float x, float y, float z) {
  cameraUp[0] = x;
  cameraUp[1] = y;
  cameraUp[2] = z;
}

// The head light sits at the camera position and points from there towards the origin, with cutoff
// 180 and the debug flag off.
void Zuvazede3Z::SetHeadLight(int32_t n, int32_t colour) {
  const float* p = cameraPosition;
  SetLight(n, colour, p[0], p[1], p[2], -p[0], -p[1], -p[2], 180.0f, false);
}

void Zuvazede3Z::SetEffectLight(int32_t n, int32_t colour, float x, float y, float z, float cutoff) {
  // A cutoff whose size is below 0.00001, such as 0, switches the effect off, yet the position,
  // colour and mode are still stored.
  effectOn = std::fabs(cutoff) >= 0.00001f ? 1 : 0;
  effectLightPosition[0] = x;
  effectLightPosition[1] = y;
  effectLightPosition[2] = z;
  // The colour's low byte is red, the next green and the third blue, each scaled to 0..1: 0x0080FF
  // gives 1, about 0.502 and 0.
  const uint32_t c = static_cast<uint32_t>(colour);
  effectLightColour[0] = static_cast<float>(c & 0xFF) / 255.0f;
  effectLightColour[1] = static_cast<float>(c >> 8 & 0xFF) / 255.0f;
  effectLightColour[2] = static_cast<float>(c >> 16 & 0xFF) / 255.0f;
  // Light -3 selects the shadow effect and switches the shadow pass with effectOn; -1 selects
  // bump, and any other number cel.
  if (n == -3) {
    effectMode = kEffectShadow;
    SetShadowPass(effectOn != 0);
  } else {
    effectMode = n == -1 ? kEffectBump : kEffectCel;
  }
}

void Zuvazede3Z::DrawObject(int32_t n, int32_t frameA, int32_t frameB, float weight, bool interpolate) {
  if (!IsObjectNumber(n)) return;
  ObjectSlot& slot = slots[n];
  // A plain object draws only its first mesh, with no texture list.
  if (!slot.isWorld) {
    if (slot.meshes.count > 0) DrawMesh(slot.meshes[0], frameA, frameB, weight, interpolate, nullptr, 0);
    return;
  }
  // In a world object each mesh binds its own sprite pair from the slot's texture list before it
  // is drawn; a number outside the list binds -1.
  const uint32_t* list = slot.textures.count > 0 ? slot.textures.items : nullptr;
  const int32_t count = slot.textures.count;
  for (MeshObjectX& mesh : slot.meshes) {
    if (renderer) {
      if (list) {
        renderer->BindSpriteTexture(WorldTexture(mesh.textureA, count), WorldTexture(mesh.textureB, count), false,
                                    list);
      } else {
        renderer->BindSpriteTexture(-1, -1, false, nullptr);
      }
    }
    DrawMesh(mesh, frameA, frameB, weight, interpolate, list, count);
  }
}

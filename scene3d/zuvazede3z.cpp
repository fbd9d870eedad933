#include "scene3d/zuvazede3z.h"

#include <new>

#include "desktop/opengl/gl_entry_points.h"

namespace {
// Storage for the slots the way the growable array would grow to 4096.
constexpr int32_t kSlotStorage = 128 * (kObjectSlotCount / 128 + 1);
}  // namespace

Zuvazede3Z::Zuvazede3Z(ZezaROZaderozi* renderer3d) : renderer(renderer3d) {
  slots.items = new ObjectSlot[kSlotStorage];
  slots.capacity = kSlotStorage;
  slots.count = kObjectSlotCount;
}

// Nothing frees the engine while the program runs; the slot storage goes
// here. Meshes and shader objects arrive with the mesh and shader services.
Zuvazede3Z::~Zuvazede3Z() {
  delete[] slots.items;
  slots.items = nullptr;
  slots.count = 0;
  slots.capacity = 0;
}

// The GL state of an open pass comes with the shadow volumes; no pass can
// be opened before them, so closing has nothing to undo yet.
void Zuvazede3Z::SetShadowPass(bool on) {
  if ((shadowPass != 0) == on) return;
  shadowPass = on ? 1 : 0;
}

void Zuvazede3Z::UseShader(uint32_t n) {
  if (!glEntryPoints.glUseProgramObjectARB) return;
  currentShader = n;
  glEntryPoints.glUseProgramObjectARB(n < kShaderSlotCount ? shaders[n].program : 0);
}

#include "scene3d/zuvazede3z.h"

#include <cstring>

#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "scene3d/mesh_packing.h"
#include "scene3d/model_file_record.h"
#include "scene3d/packed_model_file.h"

namespace {

// Storage for the slots the way the growable array would grow to 4096.
constexpr int32_t kSlotStorage = 128 * (kObjectSlotCount / 128 + 1);

void LoadIdentity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// The first four bytes of the file; false when it does not open.
bool ReadFileHead(const char* path, uint8_t (&head)[4]) {
  ModelFileRecord file;
  if (!file.Open(path)) return false;
  std::memset(head, 0, sizeof head);
  file.Read(head, 4);
  return true;
}

}  // namespace

Zuvazede3Z::Zuvazede3Z(ZezaROZaderozi* renderer3d) : renderer(renderer3d) {
  slots.items = new ObjectSlot[kSlotStorage];
  slots.capacity = kSlotStorage;
  slots.count = kObjectSlotCount;
  LoadIdentity(viewMatrix);
  // Hit tests before the first scene place objects at the origin.
  for (TransformLevel& level : levels) {
    level.userMatrixCount = 0;
    level.rotationCount = 0;
    level.scale[0] = level.scale[1] = level.scale[2] = 1.0f;
    level.translation[0] = level.translation[1] = level.translation[2] = 0.0f;
    LoadIdentity(level.matrix);
    level.composed = 1;
  }
}

// The meshes go with the slot storage; a back end deletes what it made
// (world textures) in its own destructor, while it still can.
Zuvazede3Z::~Zuvazede3Z() = default;

void Zuvazede3Z::SetShadowPass(bool on) {
  if ((shadowPass != 0) == on) return;
  shadowPass = on ? 1 : 0;
}

void Zuvazede3Z::EmptySlot(ObjectSlot& slot, bool release) {
  for (MeshObjectX& mesh : slot.meshes) mesh.Clear(release);
  slot.meshes.count = 0;
  if (slot.textures.count > 0) DeleteWorldTextures(slot.textures.items, slot.textures.count);
  slot.textures.count = 0;
  if (release) {
    slot.meshes.Release();
    slot.textures.Release();
  }
  slot.loaded = 0;
  slot.isWorld = 0;
}

// The rebuild sets the bounds too, so they need no pass of their own.
bool Zuvazede3Z::PrepareMesh(MeshObjectX& mesh) {
  return mesh.BuildFrameTriangles() && MeshBuilt(mesh);
}

int64_t Zuvazede3Z::PrepareReadMesh(MeshObjectX& mesh, const char* path, int64_t room) {
  if (MeshLoadBytes(mesh) <= room && PrepareMesh(mesh)) return MeshHeldBytes(mesh);
  LogModelMallocError(path);
  mesh.Clear(true);
  return -1;
}

bool Zuvazede3Z::LoadObject(const char* path, int32_t n) {
  if (!IsObjectNumber(n)) return false;
  ObjectSlot& slot = slots[n];
  EmptySlot(slot, true);
  if (n == ObjectUnderConstruction) ObjectUnderConstruction = -1;
  uint8_t head[4];
  if (!ReadFileHead(path, head)) return false;
  if (std::memcmp(head, ";DDW", 4) == 0) {
    const int32_t key = renderer ? renderer->spriteKeyColor : kDefaultSpriteKeyColor;
    return LoadWorldFile(path, slot, key);
  }
  if (!ResizeMeshArray(slot.meshes, 1)) return false;
  slot.meshes.count = 1;
  MeshObjectX& mesh = slot.meshes[0];
  if (!ReadDddFile(mesh, path, false) || mesh.frames.count == 0 || mesh.frames[0].packed.count == 0) {
    mesh.Clear(true);
    return false;
  }
  // A mesh past the bound, or only some of whose frames could be built, is
  // no model.
  if (PrepareReadMesh(mesh, path, BuildLimit()) < 0) return false;
  slot.loaded = 1;
  slot.isWorld = 0;
  return true;
}

int32_t Zuvazede3Z::SaveObject(const char* path, int32_t n) {
  if (!IsObjectNumber(n) || slots[n].meshes.count == 0) return 0;
  return WriteDddFile(slots[n].meshes[0], path) ? 1 : 0;
}

#pragma once
// A world's entries held to its bound as the heap measures them, apart from
// the engine's own count: a world naming one entry many times is loaded
// whole, then under a bound that holds three quarters of what the whole
// world held, and what it then holds is measured again.

#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/zuvazede3z.h"
#include "tests/support/heap_in_use.h"

// A world file naming the files given as its textures and objects.
inline std::string WorldNaming(const std::vector<std::string>& textures, const std::vector<std::string>& objects) {
  std::string text = ";DDW\r\n[textures]\r\ncount=" + std::to_string(textures.size()) + "\r\n";
  for (size_t i = 0; i < textures.size(); ++i) text += std::to_string(i + 1) + "=" + textures[i] + "\r\n";
  text += "[objects]\r\ncount=" + std::to_string(objects.size()) + "\r\n";
  for (size_t i = 0; i < objects.size(); ++i) text += std::to_string(i + 1) + "=" + objects[i] + "\r\n";
  return text;
}

// The entries a world slot took: meshes read and textures made.
inline int32_t EntriesTaken(const ObjectSlot& slot) {
  int32_t taken = 0;
  for (const MeshObjectX& mesh : slot.meshes) taken += mesh.frames.count > 0 ? 1 : 0;
  for (int32_t i = 0; i < slot.textures.count; ++i) taken += slot.textures[i] != 0 ? 1 : 0;
  return taken;
}

// What the world's entries hold on the heap once the scene loaded it into
// slot 2 under the bound: the heap after the load less the heap after a
// load with every entry refused (bound 0), which holds the slot's lists
// alone. Scene: an engine whose world bound is its member worldLimit.
template <typename Scene>
int64_t HeapHeldUnder(Scene& scene, const std::string& world, int64_t bound) {
  ObjectSlot& slot = scene.slots[2];
  int64_t held[2] = {};
  for (int i = 0; i < 2; ++i) {
    scene.worldLimit = i == 0 ? 0 : bound;
    scene.EmptySlot(slot, true);
    const int64_t before = HeapInUse();
    scene.LoadObject(world.c_str(), 2);
    held[i] = HeapInUse() - before;
  }
  return held[1] - held[0];
}

struct WorldOnTheHeap {
  int32_t entries = 0;  // what the world names
  int64_t whole = 0;    // what all of them held, loaded under the engine's bound
  int64_t bound = 0;    // 31/40 of that
  int64_t held = 0;     // what those taken under that bound held
  int32_t taken = 0;
};

// The world at path (naming one entry `entries` times) measured whole and
// then under a bound of 31/40 of that: 15.5 of 20 entries as the heap
// measures them. An engine that counts an entry short by more than about
// 4 % takes more than that bound holds.
template <typename Scene>
WorldOnTheHeap MeasureWorldOnTheHeap(Scene& scene, const std::string& world, int32_t entries) {
  WorldOnTheHeap measured;
  measured.entries = entries;
  // What the first loads set up once (the allocator's caches, the error
  // log's buffers) is not the world's.
  for (int i = 0; i < 2; ++i) HeapHeldUnder(scene, world, kWorldLimit);
  measured.whole = HeapHeldUnder(scene, world, kWorldLimit);
  if (EntriesTaken(scene.slots[2]) != entries) return measured;
  measured.bound = measured.whole * 31 / 40;
  measured.held = HeapHeldUnder(scene, world, measured.bound);
  measured.taken = EntriesTaken(scene.slots[2]);
  return measured;
}

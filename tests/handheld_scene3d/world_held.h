#pragma once
// What a world loaded with the handheld back end holds, as the engine
// counts it against the world's bound: its meshes and its textures.

#include <cstdint>

#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"

inline int64_t HandheldWorldHeld(const FixedGlZuvazede3Z& scene, const ObjectSlot& slot) {
  int64_t held = 0;
  for (const MeshObjectX& mesh : slot.meshes) held += mesh.frames.count > 0 ? scene.MeshHeldBytes(mesh) : 0;
  for (int32_t i = 0; i < slot.textures.count; ++i) {
    const WorldTexture565* texture = scene.WorldTextureOf(slot.textures[i]);
    if (texture) held += scene.WorldTextureHeldBytes(texture->width, texture->height);
  }
  return held;
}

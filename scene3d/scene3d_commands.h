#pragma once
// The 3D command layer's own state and its commands.

#include <cstdint>

struct Scene3dCommandState {
  int32_t textureA = -1;
  int32_t textureB = -1;
  int32_t secondTexture = 0;  // sprites bind their mipmapped second texture
  int32_t keptCullMode = 0;
};

extern Scene3dCommandState scene3dCommandState;

// The start-up state: no textures, no second texture, cull mode 0.
void Init3DCommandState();

// USEBUMPTEXTURE(flag): the second-texture flag for 3D drawing.
void USEBUMPTEXTURE(double flag);

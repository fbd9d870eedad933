#include "scene3d/scene3d_commands.h"

#include "core/basic_number.h"

Scene3dCommandState scene3dCommandState;

void Init3DCommandState() { scene3dCommandState = Scene3dCommandState{}; }

void USEBUMPTEXTURE(double flag) { scene3dCommandState.secondTexture = ToInt32(flag); }

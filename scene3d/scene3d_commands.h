#pragma once
// The 3D command layer's own state and the scene commands: modes, camera,
// fog, culling, lights, textures, drawing, debug drawing, projection and
// the cel-shading steps. Each is a thin function over the 3D engine.

#include <cstdint>

#include "core/basic_string.h"

struct NumberArray;

struct Scene3dCommandState {
  int32_t textureA = -1;
  int32_t textureB = -1;
  int32_t secondTexture = 0;  // sprites bind their mipmapped second texture
  int32_t keptCullMode = 0;   // restored after DRAWBILLBOARD
};

extern Scene3dCommandState scene3dCommandState;

// The start-up state: no textures, no second texture, cull mode 0.
void Init3DCommandState();

// A scene: the back end's start (the desktop clears the depth buffer),
// then no culling, no lights, no effect, no textures.
void BEGIN3DMODE(double nearPlane, double farPlane, double fov);
// Closes the shadow pass and goes back to 2D drawing on the whole screen.
void LEAVE3DMODE();
void CLEARDEPTHBUFFER();
void SETCAMERA(double x, double y, double z, double targetX, double targetY, double targetZ);
// The up vector of the next SETCAMERA (BEGIN3DMODE sets it back to +y).
void SETCAMERAUP(double x, double y, double z);
void SETFOG(double colour, double exponential, double a, double b);
// 1 for a positive number, 0 for 0, -1 otherwise; kept for DRAWBILLBOARD.
void SETCULLMODE(double mode);
void SETLIGHT(double light, double colour, double x, double y, double z, double dx, double dy, double dz,
              double cutoff);
void SETHEADLIGHT(double light, double colour);
void SETTEXTURESCROLL(double u, double v);
void SETSPHEREMAPPING(double flag);
// USEBUMPTEXTURE(flag): the second-texture flag for 3D drawing.
void USEBUMPTEXTURE(double flag);
// The sprites of later objects (-1 none), bound at once.
void SETOBJECTTEXTURE(double textureA, double textureB);
void DRAWOBJECT(double object, double frame);
void DRAWOBJECTANIMATED(double object, double frameA, double frameB, double weight, double interpolate);
// Sprite (as a 16-bit number) facing the camera, drawn with cull mode -1.
void DRAWBILLBOARD(double sprite, double x, double y, double z, double size);
// Text in the current font placed in the scene (size 0: flat on the screen).
void PRINT3D(const BasicString& text, double x, double y, double z, double size);
// Width and size held to 1..512.
void DRAWLINE3D(double x1, double y1, double z1, double x2, double y2, double z2, double colour, double width);
void DRAWDOT3D(double x, double y, double z, double colour, double size);
void DRAWAXES3D(double x, double y, double z);
// Window coordinates of a point (y from the top), or a point of the scene
// of window coordinates (y from the top of the screen); 1 with the three
// outputs written, 0 with them untouched.
double WORLDTOSCREEN(double x, double y, double z, double* outX, double* outY, double* outZ);
double SCREENTOWORLD(double x, double y, double z, double* outX, double* outY, double* outZ);
// The cel-shading steps from dark to bright as numbers 0..1 (x 255 as a
// byte); an empty array is run-time error 9.
void SETCELSHADES(const NumberArray& steps);

/*
 * Implements the scene commands over two engine objects read from engineSettings: the 3D scene and
 * the renderer. Each command turns its double arguments into floats, ints, colours or flags. It
 * then forwards them and does nothing when the object it needs is absent. The only state of its
 * own is scene3dCommandState, which keeps the current textures, the second-texture flag and the
 * cull mode. BindCommandTextures rebinds from that state before each object draw, and
 * DRAWBILLBOARD restores the kept cull mode after its sprite.
 */
#include "scene3d/scene3d_commands.h"

#include <new>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/number_array.h"
#include "core/runtime_error.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "scene3d/zuvazede3z.h"

Scene3dCommandState scene3dCommandState;

namespace {

Zuvazede3Z* Scene() { return engineSettings.scene3d; }
ZezaROZaderozi* Renderer() { return engineSettings.renderer; }

Vec3 PointOf(double x, double y, double z) { return {ToFloat(x), ToFloat(y), ToFloat(z)}; }

// A line width or dot size: 1..512 (NaN 1).
float HeldSize(double size) {
  // Written as a negated test so that NaN, which fails every comparison, also gets 1; 0.5 gives 1,
  // 600 gives 512 and 3.5 stays 3.5.
  if (!(size >= 1.0)) return 1.0f;
  return size > 512.0 ? 512.0f : ToFloat(size);
}

void BindCommandTextures() {
  const Scene3dCommandState& s = scene3dCommandState;
  if (ZezaROZaderozi* renderer = Renderer()) {
    // The renderer receives the kept sprite numbers and the second-texture flag; a null list
    // selects no texture list of its own.
    renderer->BindSpriteTexture(s.textureA, s.textureB, s.secondTexture != 0, nullptr);
  }
}

// A step as the byte it becomes: 255 x the number truncated to 16 bits and
// kept modulo 256 (a value past 16 bits keeps none of its bits).
uint8_t CelStepOf(double value) {
  // For example, 1.0 gives 255 and 2.0 gives 510, kept as 510 & 0xFF = 254; 200.0 gives 51000,
  // outside -32768..32767, so 0.
  const int32_t v = ToInt32(value * 255.0);
  if (v < -32768 || v > 32767) return 0;
  // A negative value keeps its two's-complement low byte: -1 becomes 255.
  return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF);
}

}  // namespace

void Init3DCommandState() { scene3dCommandState = Scene3dCommandState{}; }

void BEGIN3DMODE(double nearPlane, double farPlane, double fov) {
  Zuvazede3Z* scene = Scene();
  if (!scene) return;
  scene->StartScene(ToFloat(nearPlane), ToFloat(farPlane), ToFloat(fov));
  // The kept mode and the scene's mode are reset together, so a later DRAWBILLBOARD restores 0 and
  // not a mode from an earlier scene.
  scene3dCommandState.keptCullMode = 0;
  scene->SetCullMode(0);
  scene->lightMask = 0;
  scene->effectOn = 0;
  // Both texture numbers go back to -1 and are bound at once; the second-texture flag is kept
  // across scenes.
  scene3dCommandState.textureA = -1;
  scene3dCommandState.textureB = -1;
  if (ZezaROZaderozi* renderer = Renderer()) {
    renderer->BindSpriteTexture(-1, -1, scene3dCommandState.secondTexture != 0, nullptr);
  }
}

void LEAVE3DMODE() {
  if (Zuvazede3Z* scene = Scene()) scene->Leave3DMode();
  // A viewport of all zeros is passed to the renderer on leaving 3D drawing.
  if (ZezaROZaderozi* renderer = Renderer()) renderer->SetViewport(0, 0, 0, 0);
}

void CLEARDEPTHBUFFER() {
  if (Zuvazede3Z* scene = Scene()) scene->ClearDepthBuffer();
}

void SETCAMERA(double x, double y, double z, double targetX, double targetY, double targetZ) {
  if (Zuvazede3Z* scene = Scene()) {
    scene->SetCamera(ToFloat(x), ToFloat(y), ToFloat(z), ToFloat(targetX), ToFloat(targetY), ToFloat(targetZ));
  }
}

void SETCAMERAUP(double x, double y, double z) {
  if (Zuvazede3Z* scene = Scene()) scene->SetCameraUp(ToFloat(x), ToFloat(y), ToFloat(z));
}

void SETFOG(double colour, double exponential, double a, double b) {
  if (Zuvazede3Z* scene = Scene()) scene->SetFog(ToColor(colour), ToFlag(exponential), ToFloat(a), ToFloat(b));
}

void SETCULLMODE(double mode) {
  // NaN fails both tests and gives -1, like any negative number; 0.2 gives 1.
  const int32_t kept = mode > 0.0 ? 1 : mode == 0.0 ? 0 : -1;
  scene3dCommandState.keptCullMode = kept;
  if (Zuvazede3Z* scene = Scene()) scene->SetCullMode(kept);
}

void SETLIGHT(double light, double colour, double x, double y, double z, double dx, double dy, double dz,
              double cutoff) {
  if (Zuvazede3Z* scene = Scene()) {
    // The debug flag is passed through to SetLight as a bool.
    scene->SetLight(ToInt32(light), ToColor(colour), ToFloat(x), ToFloat(y), ToFloat(z), ToFloat(dx), ToFloat(dy),
                    ToFloat(dz), ToFloat(cutoff), engineSettings.debugMode != 0);
  }
}

void SETHEADLIGHT(double light, double colour) {
  if (Zuvazede3Z* scene = Scene()) scene->SetHeadLight(ToInt32(light), ToColor(colour));
}

void SETTEXTURESCROLL(double u, double v) {
  if (Zuvazede3Z* scene = Scene()) scene->SetTextureOffset(ToFloat(u), ToFloat(v));
}

void SETSPHEREMAPPING(double flag) {
  // Any value ToFlag treats as set stores 1; everything else stores 0.
  if (Zuvazede3Z* scene = Scene()) scene->sphereMapping = ToFlag(flag) ? 1 : 0;
}

// This only records the flag; it takes effect at the next texture bind, such as SETOBJECTTEXTURE
// or a draw.
void USEBUMPTEXTURE(double flag) { scene3dCommandState.secondTexture = ToInt32(flag); }

void SETOBJECTTEXTURE(double textureA, double textureB) {
  scene3dCommandState.textureA = ToInt32(textureA);
  scene3dCommandState.textureB = ToInt32(textureB);
  BindCommandTextures();
}

void DRAWOBJECT(double object, double frame) {
  const int32_t n = ToInt32(object);
  Zuvazede3Z* scene = Scene();
  // An invalid object number returns before any texture bind, so nothing changes for such a call.
  if (!scene || !IsObjectNumber(n)) return;
  BindCommandTextures();
  // A single frame is drawn as frame A and frame B both set to it, with weight 0 and no
  // interpolation.
  scene->DrawObject(n, ToInt32(frame), ToInt32(frame), 0.0f, false);
}

void DRAWOBJECTANIMATED(double object, double frameA, double frameB, double weight, double interpolate) {
  const int32_t n = ToInt32(object);
  Zuvazede3Z* scene = Scene();
  if (!scene || !IsObjectNumber(n)) return;
  BindCommandTextures();
  scene->DrawObject(n, ToInt32(frameA), ToInt32(frameB), ToFloat(weight), ToFlag(interpolate));
}

void DRAWBILLBOARD(double sprite, double x, double y, double z, double size) {
  Zuvazede3Z* scene = Scene();
  ZezaROZaderozi* renderer = Renderer();
  if (!scene || !renderer) return;
  // The sprite is drawn with cull mode -1, and afterwards the scene gets back the mode SETCULLMODE
  // kept.
  scene->SetCullMode(-1);
  // Only the low 16 bits of the sprite number survive: 70000 becomes 4464.
  const int16_t n = static_cast<int16_t>(ToInt32(sprite));
  renderer->DrawBillboardSprite(n, ToFloat(x), ToFloat(y), ToFloat(z), ToFloat(size));
  scene->SetCullMode(scene3dCommandState.keptCullMode);
}

void PRINT3D(const BasicString& text, double x, double y, double z, double size) {
  if (ZezaROZaderozi* renderer = Renderer()) {
    renderer->DrawText3D(engineSettings.currentFont, text.GetText(), ToFloat(x), ToFloat(y), ToFloat(z),
                         ToFloat(size));
  }
}

void DRAWLINE3D(double x1, double y1, double z1, double x2, double y2, double z2, double colour, double width) {
  if (Zuvazede3Z* scene = Scene()) {
    scene->DrawLine3D(PointOf(x1, y1, z1), PointOf(x2, y2, z2), ToColor(colour), HeldSize(width));
  }
}

void DRAWDOT3D(double x, double y, double z, double colour, double size) {
  if (Zuvazede3Z* scene = Scene()) scene->DrawDot3D(PointOf(x, y, z), ToColor(colour), HeldSize(size));
}

void DRAWAXES3D(double x, double y, double z) {
  if (Zuvazede3Z* scene = Scene()) scene->DrawAxes(ToFloat(x), ToFloat(y), ToFloat(z));
}

double WORLDTOSCREEN(double x, double y, double z, double* outX, double* outY, double* outZ) {
  Zuvazede3Z* scene = Scene();
  float wx = 0.0f;
  float wy = 0.0f;
  float wz = 0.0f;
  // The zero-initialised locals mean the outputs are written only after a successful projection;
  // on failure they keep the caller's values.
  if (!scene || !scene->ProjectPoint(ToFloat(x), ToFloat(y), ToFloat(z), &wx, &wy, &wz)) return 0.0;
  *outX = wx;
  *outY = wy;
  *outZ = wz;
  return 1.0;
}

double SCREENTOWORLD(double x, double y, double z, double* outX, double* outY, double* outZ) {
  Zuvazede3Z* scene = Scene();
  ZezaROZaderozi* renderer = Renderer();
  if (!scene || !renderer) return 0.0;
  // The command's y counts from the top of the screen and UnprojectPoint's from the bottom, so y 0
  // becomes height - 1 and y height - 1 becomes 0.
  const float windowY = static_cast<float>(renderer->height - 1) - ToFloat(y);
  float px = 0.0f;
  float py = 0.0f;
  float pz = 0.0f;
  if (!scene->UnprojectPoint(ToFloat(x), windowY, ToFloat(z), &px, &py, &pz)) return 0.0;
  *outX = px;
  *outY = py;
  *outZ = pz;
  return 1.0;
}

void SETCELSHADES(const NumberArray& steps) {
  const int32_t count = steps.size[0];
  // An empty array or one with no data is run-time error 9 (kErrorBadIndex).
  if (count <= 0 || !steps.data) FatalRuntimeError(kErrorBadIndex);
  // A buffer the engine can take as bytes; if it cannot be allocated the command returns with the
  // shades unchanged.
  uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(count)];
  if (!bytes) return;
  for (int32_t k = 0; k < count; ++k) bytes[k] = CelStepOf(steps.data[k]);
  if (Zuvazede3Z* scene = Scene()) scene->SetCelShades(bytes, count);
  // The buffer is released right after SetCelShades returns, so it is freed whether or not a scene
  // was present.
  delete[] bytes;
}

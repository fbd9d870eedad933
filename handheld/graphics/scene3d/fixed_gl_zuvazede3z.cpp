/*
 * Implements the 3D engine's handheld back end on the fixed-point front end in the swr calls.
 * Begin3DMode resets the projection, depth test, culling, texture and transform levels, then
 * places the camera through SetCamera, which builds its look-at from the stored up vector. Each
 * mesh frame is drawn by calling its compiled draw list between a matrix push and pop. The lists
 * are compiled when the mesh is built, or on its first draw. World textures are RGBA images turned
 * into RGB565 slots named index + 1; a freed slot keeps null texels and is reused by the next
 * texture made.
 */
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"

#include <cmath>
#include <new>

#include "desktop/image/rgba_image.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/fixed_gl/matrix_operations.h"
#include "handheld/graphics/scene3d/fixed_gl_mesh_draw_data.h"

namespace {

constexpr int32_t kCullNone = 0;
constexpr int32_t kCullFront = 0x404;
constexpr int32_t kCullBack = 0x405;
constexpr uint16_t kColourKey565 = 0xF810;

// The tangent of the field of view widened by 5 degrees, at most 89.
float WidenedFovTangent(float fov) {
  // The widening is capped but not floored: fov 60 gives 65, fov 86 gives 89 rather than 91.
  const float degrees = fov + 5.0f > 89.0f ? 89.0f : fov + 5.0f;
  // Degrees become radians before the tangent. The tangent is taken in double and narrowed back to
  // float.
  return static_cast<float>(std::tan(static_cast<double>(degrees * 0.017453292f)));
}

uint16_t ToRgb565(const uint8_t* rgba) {
  // Any texel with alpha 0 becomes the key whatever its colour, so transparency survives the loss
  // of the alpha channel.
  if (rgba[3] == 0) return kColourKey565;
  // Keeps the top 5, 6 and 5 bits of red, green and blue. For example (255, 128, 0) gives 0xF800 |
  // 0x400 | 0 = 0xFC00.
  return static_cast<uint16_t>(((rgba[0] >> 3) << 11) | ((rgba[1] >> 2) << 5) | (rgba[2] >> 3));
}

}  // namespace

FixedGlZuvazede3Z::FixedGlZuvazede3Z(ZezaROZaderozi* renderer) : Zuvazede3Z(renderer) {}

FixedGlZuvazede3Z::~FixedGlZuvazede3Z() {
  // Free slots hold null texels, and delete[] of null does nothing, so every entry can be passed.
  for (WorldTexture565& texture : worldTextures_) delete[] texture.pixels;
  worldTextures_.Release();
}

void FixedGlZuvazede3Z::Begin3DMode(float nearPlane, float farPlane, float fov) {
  shadowPass = 0;
  outlineTan = WidenedFovTangent(fov);
  this->nearPlane = nearPlane;
  this->farPlane = farPlane;
  // Must come before the SetCamera at the end, which reads cameraUp into its look-at.
  SetCameraUp(0.0f, 1.0f, 0.0f);
  // A viewport without height gives no aspect, and with it the identity.
  const int32_t w = renderer ? renderer->viewportWidth : 0;
  const int32_t h = renderer ? renderer->viewportHeight : 0;
  const float aspect = h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.0f;
  swr::Perspective(fov, aspect, nearPlane, farPlane);
  swr::EnableDepthTest(1);
  effectOn = 0;
  sphereMapping = 0;
  PopAllTransformLevels();
  cullMode = 0;
  swr::SetCullFace(kCullNone);
  SetTextureOffset(0.0f, 0.0f);
  if (renderer) renderer->BindSpriteTexture(-1, -1, false, nullptr);
  // The default view: eye at the origin, target (0, 0, -1), so the camera looks down -z.
  SetCamera(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
}

void FixedGlZuvazede3Z::SetCamera(float px, float py, float pz, float tx, float ty, float tz) {
  cameraPosition[0] = px;
  cameraPosition[1] = py;
  cameraPosition[2] = pz;
  cameraTarget[0] = tx;
  cameraTarget[1] = ty;
  cameraTarget[2] = tz;
  // The up vector is the one stored by SetCameraUp, not a parameter, so a new up takes effect only
  // on the next SetCamera.
  swr::LookAt(px, py, pz, tx, ty, tz, cameraUp[0], cameraUp[1], cameraUp[2]);
  PopAllTransformLevels();
}

void FixedGlZuvazede3Z::ApplyLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                                    float targetZ, float upX, float upY, float upZ) {
  // Unlike SetCamera, it stores no position or target and leaves the transform levels alone.
  swr::LookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ);
}

void FixedGlZuvazede3Z::SetCullMode(int32_t mode) {
  // Any value is stored, but only 0, 1 and -1 change the front end's culling; any other value
  // leaves the last face setting in place.
  cullMode = static_cast<int8_t>(mode);
  if (mode == 0) swr::SetCullFace(kCullNone);
  if (mode == 1) swr::SetCullFace(kCullBack);
  if (mode == -1) swr::SetCullFace(kCullFront);
}

void FixedGlZuvazede3Z::ClearDepthBuffer() {
  const swr::RenderState& state = swr::Context().state;
  // With no depth buffer or a non-positive size, nothing is written.
  if (!state.depthBuffer || state.pitch <= 0 || state.rowCount <= 0) return;
  // The count is taken in 64 bits. A 320-entry pitch over 240 rows gives 76800 entries.
  const int64_t entries = int64_t{state.pitch} * state.rowCount;
  for (int64_t i = 0; i < entries; ++i) state.depthBuffer[i] = 0xFFFF;
}

void FixedGlZuvazede3Z::MultiplyCurrentMatrix(const float* m) { swr::MultMatrix(m); }

bool FixedGlZuvazede3Z::MeshBuilt(MeshObjectX& mesh) {
  // A mesh without frames counts as built without compiling anything.
  return mesh.frames.count == 0 || CompileFrameLists(mesh) != nullptr;
}

DrawDataBytes FixedGlZuvazede3Z::DrawDataCost() const {
  DrawDataBytes bytes;
  bytes.perMesh = int64_t{sizeof(FixedGlMeshDrawData)} + int64_t{sizeof(SharedFrameLists)} + 3 * kBlockBytes;
  bytes.perFrame = int64_t{sizeof(int32_t)} + 2 * int64_t{sizeof(swr::DrawList)} + 2 * kBlockBytes;
  bytes.perCorner = int64_t{sizeof(swr::InputVertex)} + int64_t{sizeof(int32_t)};
  bytes.perLargestFrameCorner = kCompiledFloatsPerVertex * int64_t{sizeof(float)};
  return bytes;
}

int64_t FixedGlZuvazede3Z::WorldTextureBytes(int64_t width, int64_t height) const {
  // A 64 x 64 picture is held as 4096 * 2 texel bytes plus one block, with the decoding bytes
  // added on top.
  return width * height * kDecodingBytesPerPixel + WorldTextureHeldBytes(width, height);
}

int64_t FixedGlZuvazede3Z::WorldTextureHeldBytes(int64_t width, int64_t height) const {
  return width * height * int64_t{sizeof(uint16_t)} + kBlockBytes;
}

void FixedGlZuvazede3Z::DrawMesh(MeshObjectX& mesh, int32_t frameA, int32_t, float, bool,
                                 const uint32_t* textures, int32_t textureCount) {
  const int32_t frames = mesh.frames.count;
  if (frames <= 0) return;
  // A mesh built before this engine saw it (or changed since) is compiled
  // on its first draw.
  FixedGlMeshDrawData* data = FixedGlMeshDrawData::Current(mesh);
  // Compiles on the first draw, when the mesh has no current draw data; if compiling fails,
  // nothing is drawn.
  if (!data) data = CompileFrameLists(mesh);
  if (!data) return;
  // The frame is clamped to the frames compiled. With 4 frames, -3 draws frame 0 and 7 draws frame
  // 3; frameB, weight and interpolate are ignored.
  const int32_t frame = frameA < 0 ? 0 : frameA >= frames ? frames - 1 : frameA;
  if (textures) BindWorldTexture(mesh.textureA, textures, textureCount);
  // The push and pop keep the object matrix from leaking into the next draw.
  swr::PushMatrix();
  ApplyObjectMatrix();
  swr::CallLists(data->frameLists[frame], 1);
  swr::PopMatrix();
}

void FixedGlZuvazede3Z::DrawObject(int32_t n, int32_t frameA, int32_t frameB, float weight, bool interpolate) {
  const swr::RenderState& state = swr::Context().state;
  // The bound texture is captured before the base DrawObject, because the meshes it draws may bind
  // world textures over it.
  const uint16_t* pixels = state.texturePixels;
  const int32_t width = state.textureWidth;
  const int32_t height = state.textureHeight;
  Zuvazede3Z::DrawObject(n, frameA, frameB, weight, interpolate);
  // The capture is restored only after a valid world object; other objects keep whatever their
  // drawing bound.
  if (IsObjectNumber(n) && slots[n].isWorld) swr::BindTexture(pixels, width, height);
}

void FixedGlZuvazede3Z::BindWorldTexture(int32_t index, const uint32_t* textures, int32_t textureCount) {
  // An index outside the table, or a name with no texels, unbinds the texture rather than keeping
  // the previous one.
  const WorldTexture565* texture =
      index >= 0 && index < textureCount ? WorldTextureOf(textures[index]) : nullptr;
  if (texture) {
    // The sprite the command layer bound first set the key; the world's
    // texture brings its own.
    swr::BindTexture(texture->pixels, texture->width, texture->height);
    swr::SetColorKey(kColourKey565, texture->hasKeyTexels);
  } else {
    swr::BindTexture(nullptr, 0, 0);
  }
}

uint32_t FixedGlZuvazede3Z::MakeWorldTexture(const RgbaImage& image) {
  // Returns 0 for an empty or missing image; 0 is never a valid name.
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return 0;
  const int64_t texels = int64_t{image.width} * image.height;
  // The nothrow allocation lets an out-of-memory case return 0 instead of throwing.
  auto* pixels = new (std::nothrow) uint16_t[static_cast<size_t>(texels)];
  if (!pixels) return 0;
  uint8_t hasKeyTexels = 0;
  for (int64_t i = 0; i < texels; ++i) {
    const uint8_t* rgba = image.pixels + i * 4;
    pixels[i] = ToRgb565(rgba);
    // The flag is set once any texel is transparent and stays set.
    hasKeyTexels |= rgba[3] == 0 ? 1 : 0;
  }
  int32_t entry = 0;
  while (entry < worldTextures_.count && worldTextures_[entry].pixels) ++entry;
  if (entry == worldTextures_.count) {
    // If the table cannot grow, the converted texels are freed so nothing leaks.
    if (!worldTextures_.Ensure(entry + 1)) {
      delete[] pixels;
      return 0;
    }
    ++worldTextures_.count;
  }
  worldTextures_[entry] = {pixels, image.width, image.height, hasKeyTexels};
  // The name is index + 1, so 0 stays free to mean "none".
  return static_cast<uint32_t>(entry) + 1;
}

void FixedGlZuvazede3Z::DeleteWorldTextures(const uint32_t* names, int32_t count) {
  swr::RenderState& state = swr::Context().state;
  for (int32_t i = 0; i < count; ++i) {
    const WorldTexture565* found = WorldTextureOf(names[i]);
    // Zero, out-of-range or already-deleted names are skipped, so a repeated name in the list
    // frees only once.
    if (!found) continue;
    WorldTexture565& texture = worldTextures_[static_cast<int32_t>(names[i] - 1)];
    // The front end must not keep sampling freed texels.
    if (state.texturePixels == texture.pixels) swr::BindTexture(nullptr, 0, 0);
    delete[] texture.pixels;
    // An emptied entry has null texels, which marks it free for MakeWorldTexture.
    texture = {};
  }
}

const WorldTexture565* FixedGlZuvazede3Z::WorldTextureOf(uint32_t name) const {
  // Only names 1 through count can refer to a slot.
  if (name == 0 || name > static_cast<uint32_t>(worldTextures_.count)) return nullptr;
  const WorldTexture565& texture = worldTextures_[static_cast<int32_t>(name - 1)];
  return texture.pixels ? &texture : nullptr;
}

Zuvazede3Z* CreateFixedGlZuvazede3Z(ZezaROZaderozi* renderer) {
  return new FixedGlZuvazede3Z(renderer);
}

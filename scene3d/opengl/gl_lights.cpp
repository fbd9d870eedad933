// Fixed-function lights, the stencil shadow pass and the shadow volumes
// counted into it.
#include <GL/gl.h>
#include <GL/glext.h>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "scene3d/mesh_effects.h"
#include "scene3d/opengl/gl_zuvazede3z.h"

namespace {

// These colours use the low-byte-red order. The dot marks a light's position and the line shows a
// spot's direction.
constexpr int32_t kLightDotColour = 0x80C8FF;
constexpr int32_t kSpotLineColour = 0x6CAAE1;
constexpr float kSpotLineLength = 500.0f;
// The alpha test's reference of every scene: fragments pass above it.
constexpr float kAlphaTestReference = 0.05f;

// GL takes light vectors as four floats, and w tells a direction (0) from a position (1).
void SetLightVector(GLenum light, GLenum parameter, float x, float y, float z, float w) {
  const GLfloat v[4] = {x, y, z, w};
  glLightfv(light, parameter, v);
}

// Appends one corner (x, y, z, w) of the volume.
inline float* Corner(float* out, const MeshVertex& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = 1.0f;
  return out + 4;
}

// The corner at infinity away from the light.
inline float* CornerAtInfinity(float* out, const MeshVertex& v, Vec3 light) {
  // A w of 0 makes the corner a direction, the vertex's offset from the light, so the volume's far
  // end lies at infinity along the ray from the light through the vertex.
  out[0] = v.x - light.x;
  out[1] = v.y - light.y;
  out[2] = v.z - light.z;
  out[3] = 0.0f;
  return out + 4;
}

}  // namespace

void GlZuvazede3Z::SetLight(int32_t n, int32_t colour, float x, float y, float z, float dx, float dy, float dz,
                            float cutoff, bool drawDebug) {
  // Negative numbers drive the effect light instead of a GL light.
  if (n < 0) {
    SetEffectLight(n, colour, x, y, z, cutoff);
    return;
  }
  // n is not negative here, so i runs from 0 to 7 and higher numbers wrap: n 9 drives GL_LIGHT1.
  const int32_t i = n % 8;
  const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
  // A cutoff of 0 switches the light off. Lighting as a whole goes off only once the mask holds no
  // lights.
  if (cutoff == 0.0f) {
    glDisable(light);
    lightMask = static_cast<uint8_t>(lightMask & ~(1u << i));
    if (lightMask == 0) glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  glEnable(light);
  lightMask = static_cast<uint8_t>(lightMask | 1u << i);
  glEnable(GL_COLOR_MATERIAL);
  // The diffuse material follows glColor, so the current colour tints the lit surface.
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  // GL transforms a light's position and spot direction by the modelview current when they are
  // set, so the light takes the transform in place at this call.
  glMatrixMode(GL_MODELVIEW);
  const uint32_t c = static_cast<uint32_t>(colour);
  const GLfloat rgba[4] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 8 & 0xFF) / 255.0f,
                           static_cast<float>(c >> 16 & 0xFF) / 255.0f, 1.0f};
  const GLfloat noSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const Vec3 position{x, y, z};
  const Vec3 direction{dx, dy, dz};
  // If all six values are zero, the light becomes a directional one along +Z (w 0) with no
  // specular and no cone.
  const bool defaultLight = x == 0.0f && y == 0.0f && z == 0.0f && dx == 0.0f && dy == 0.0f && dz == 0.0f;
  if (defaultLight) {
    SetLightVector(light, GL_POSITION, 0.0f, 0.0f, 1.0f, 0.0f);
    glLightfv(light, GL_DIFFUSE, rgba);
    glLightfv(light, GL_SPECULAR, noSpecular);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    return;
  }
  // Only cutoffs up to 90 that are not 0 make a spot, and only spots get the debug direction line.
  const bool spot = !(cutoff == 180.0f) && !(cutoff > 90.0f);
  // A cutoff of 180 makes a directional light. GL's w 0 position points towards the light, so the
  // shining direction is negated.
  if (cutoff == 180.0f) {
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    const Vec3 towards = Normalised(-direction);
    SetLightVector(light, GL_POSITION, towards.x, towards.y, towards.z, 0.0f);
    glLightfv(light, GL_DIFFUSE, rgba);
    glLightfv(light, GL_SPECULAR, noSpecular);
  } else if (cutoff > 90.0f) {
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    SetLightVector(light, GL_POSITION, x, y, z, 1.0f);
    glLightfv(light, GL_DIFFUSE, rgba);
    glLightfv(light, GL_SPECULAR, rgba);
  } else {
    glLightf(light, GL_SPOT_CUTOFF, cutoff);
    const Vec3 d = Normalised(direction);
    SetLightVector(light, GL_POSITION, x, y, z, 1.0f);
    SetLightVector(light, GL_SPOT_DIRECTION, d.x, d.y, d.z, 0.0f);
    glLightfv(light, GL_DIFFUSE, rgba);
    glLightfv(light, GL_SPECULAR, rgba);
  }
  if (!drawDebug) return;
  DrawDot3D(position, kLightDotColour, 40.0f);
  if (spot) DrawLine3D(position, position + Normalised(direction) * kSpotLineLength, kSpotLineColour, 3.0f);
}

void GlZuvazede3Z::SetShadowPass(bool on) {
  // Asking for the state already in force does nothing, so a pass is set up or closed only once.
  if ((shadowPass != 0) == on) return;
  shadowPass = on ? 1 : 0;
  if (!on) {
    CloseShadowPass();
    return;
  }
  // Colour and depth writes are off, so the volumes only change the stencil. The ops are fail,
  // depth fail, depth pass, so a fragment that passes depth inverts its stencil value.
  glShadeModel(GL_FLAT);
  glColorMask(0, 0, 0, 0);
  glEnable(GL_STENCIL_TEST);
  glDepthMask(0);
  glStencilFunc(GL_ALWAYS, 0, 0);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
}

// The darkening covers the whole screen whatever its size, black at half
// alpha whatever the key colour (a rectangle of the key colour would be
// drawn with alpha 0 and darken nothing).
void GlZuvazede3Z::CloseShadowPass() {
  // DrawShadowVolume leaves front faces culled, so back-face culling is restored first.
  glCullFace(GL_BACK);
  glDepthMask(1);
  glDepthFunc(GL_LEQUAL);
  glColorMask(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  // Both matrices are pushed so setting up the full-screen quad cannot lose the scene's projection
  // and camera. They are popped after the quad.
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  renderer->SetViewport(0, 0, 0, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  renderer->currentAlpha = 0.5f;
  glColor4f(1, 1, 1, 0.5f);
  glEnable(GL_STENCIL_TEST);
  // Only pixels with a nonzero stencil count, those inside a volume, receive the darkening quad.
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

  const float w = static_cast<float>(renderer->width);
  const float h = static_cast<float>(renderer->height);
  glDisable(GL_CULL_FACE);
  glColor4f(0, 0, 0, 0.5f);
  glBegin(GL_QUADS);
  glVertex2f(0, h);
  glVertex2f(w, h);
  glVertex2f(w, 0);
  glVertex2f(0, 0);
  glEnd();

  glDisable(GL_BLEND);
  renderer->currentAlpha = 1.0f;
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glShadeModel(GL_SMOOTH);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  // Clearing the stencil lets the next shadow pass start counting from 0.
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // GL_CULL_FACE was just enabled. SetCullMode switches it off again for mode 0 or sets the
  // winding for modes 1 and -1.
  SetCullMode(cullMode);
}

// One array of corners for both passes: the silhouette's side quads, then
// (with caps) every triangle, lit ones as they are, unlit ones at infinity.
void GlZuvazede3Z::DrawShadowVolume(MeshObjectX& mesh, const MeshVertex* triangles, int32_t vertexCount,
                                    Vec3 light, bool caps) {
  // t is the smallest of frame 0's triangle count, the shadow count for these vertices and the
  // number of lit flags.
  int32_t t = mesh.frames.count > 0 ? mesh.frames[0].triangles.count / 3 : 0;
  const int32_t covered = ShadowTriangleCount(mesh, vertexCount);
  if (covered < t) t = covered;
  if (mesh.litFaces.count < t) t = mesh.litFaces.count;
  const uint8_t* lit = mesh.litFaces.items;
  const EdgeLink* links = mesh.edgeLinks.items;

  int64_t sideCorners = 0;
  // Each silhouette edge of a lit triangle gives one side quad of four corners. Example: with t 2,
  // triangle 0 lit with two silhouette edges and triangle 1 unlit, there are 8 side corners and 6
  // cap corners, so 56 floats.
  for (int32_t d = 0; d < 3 * t; ++d) sideCorners += links[d].silhouette != 0 && lit[d / 3] != 0 ? 4 : 0;
  const int64_t capCorners = caps ? 3 * int64_t{t} : 0;
  const int64_t floats = 4 * (sideCorners + capCorners);
  // The sizes are summed in 64 bits. A total beyond the int32 range, or a failed grow, draws
  // nothing.
  if (floats > INT32_MAX || !GrowPlainArray(volume_, static_cast<int32_t>(floats))) return;
  float* out = volume_.items;
  for (int32_t k = 0; k < t; ++k) {
    if (!lit[k]) continue;
    for (int32_t e = 0; e < 3; ++e) {
      if (!links[3 * k + e].silhouette) continue;
      const MeshVertex& r = triangles[3 * k + e];
      const MeshVertex& q = triangles[3 * k + (e + 1) % 3];
      out = Corner(out, q);
      out = Corner(out, r);
      out = CornerAtInfinity(out, r, light);
      out = CornerAtInfinity(out, q, light);
    }
  }
  for (int32_t k = 0; caps && k < t; ++k) {
    for (int32_t c = 0; c < 3; ++c) {
      const MeshVertex& v = triangles[3 * k + c];
      // Lit triangles form the near cap in place; unlit ones are pushed to infinity and form the
      // far cap.
      out = lit[k] ? Corner(out, v) : CornerAtInfinity(out, v, light);
    }
  }

  // Culling is switched on again at once for the passes, so it is not
  // switched off in between. The volume's fragments all have the current
  // alpha: when that passes the alpha test the test is left out (a test
  // per fragment keeps the rasterizer from skipping hidden ones early).
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  const bool alphaTestOff = glIsEnabled(GL_ALPHA_TEST) && renderer->currentAlpha > kAlphaTestReference;
  if (alphaTestOff) glDisable(GL_ALPHA_TEST);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  const bool buffers = glEntryPoints.glBindBufferARB != nullptr;
  const float* source = volume_.items;
  // With buffer objects, the corners are uploaded on each call and the vertex pointer becomes
  // offset 0 in the buffer. Without them, GL reads volume_ directly.
  if (buffers) {
    if (volumeBuffer_ == 0) glEntryPoints.glGenBuffersARB(1, &volumeBuffer_);
    glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, volumeBuffer_);
    glEntryPoints.glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(floats * sizeof(float)),
                                  volume_.items, GL_STREAM_DRAW_ARB);
    source = nullptr;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, source);
  const GLsizei sides = static_cast<GLsizei>(sideCorners);
  const GLsizei capsCount = static_cast<GLsizei>(capCorners);
  // Pass 0 draws front faces and increments the stencil where depth passes; pass 1 draws back
  // faces and decrements. Each pass draws the sides first, then the caps from corner sides onward.
  for (int pass = 0; pass < 2; ++pass) {
    glEnable(GL_CULL_FACE);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, pass == 0 ? GL_INCR : GL_DECR);
    glCullFace(pass == 0 ? GL_BACK : GL_FRONT);
    if (sides > 0) glDrawArrays(GL_QUADS, 0, sides);
    if (capsCount > 0) glDrawArrays(GL_TRIANGLES, sides, capsCount);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  // Unbinding makes later vertex arrays given as plain pointers read from memory again.
  if (buffers) glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  if (alphaTestOff) glEnable(GL_ALPHA_TEST);
}

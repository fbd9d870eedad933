// Sprites and text placed in a 3D scene, facing the camera of the current
// modelview matrix.
#include <GL/gl.h>

#include <cstring>

#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/font_grid.h"

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }

// The camera's right and up vectors in model space: the first two rows of
// the modelview matrix (stored by columns).
struct CameraAxes {
  Vec3 right;
  Vec3 up;
};

// Any scaling in the modelview matrix stays in these vectors, so billboard and text sizes scale
// with it.
CameraAxes AxesOf(const GLfloat m[16]) { return {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}}; }

TextVertex VertexAt(Vec3 p, float u, float v) { return {p.x, p.y, p.z, u, v}; }

// Disables a capability for the length of a call, enabling it again after.
class CapabilityOff {
 public:
  // The capability's state is read once here and restored at destruction only when it was on, so
  // one that was already off stays off. Copying is deleted so that no two objects restore the same
  // capability.
  explicit CapabilityOff(GLenum capability)
      : capability_(capability), wasOn_(glIsEnabled(capability) == GL_TRUE) {
    if (wasOn_) glDisable(capability_);
  }
  ~CapabilityOff() {
    if (wasOn_) glEnable(capability_);
  }
  CapabilityOff(const CapabilityOff&) = delete;
  CapabilityOff& operator=(const CapabilityOff&) = delete;

 private:
  GLenum capability_;
  bool wasOn_;
};

// (x, y, z, 1) through a column-order matrix.
void Transform(const GLfloat m[16], const GLfloat in[4], GLfloat out[4]) {
  for (int i = 0; i < 4; ++i) {
    // Column-order storage puts element (row i, column j) at m[4 * j + i], so each out[i] is row i
    // of m times the vector.
    out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
  }
}

}  // namespace

void GlRenderer::DrawBillboardSprite(int32_t n, float x, float y, float z, float scale) {
  if (!IsSpriteNumber(n)) return;
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const CameraAxes axes = AxesOf(m);
  const SpriteRecord& sprite = sprites[n];
  // The quad spans hw on each side of (x, y, z) along the camera's right and ht upward from it. A
  // 64 x 32 sprite at scale 1 gives hw = 16 and ht = 16: a quad 32 wide and 16 tall.
  const float hw = static_cast<float>(sprite.imageWidth / 4) * scale;
  const float ht = static_cast<float>(sprite.imageHeight / 2) * scale;
  const Vec3 c{x, y, z};
  const Vec3 p0 = c - hw * axes.right;
  const Vec3 p1 = c + hw * axes.right;
  const Vec3 p2 = p1 + ht * axes.up;
  const Vec3 p3 = p0 + ht * axes.up;
  // The coordinates stop half a texel inside the image edge. A 100-pixel-wide image in a 128
  // texture gives umax = 99.5 / 128, about 0.777.
  const float umax = (static_cast<float>(sprite.imageWidth) - 0.5f) / sprite.textureWidth;
  const float vmax = (static_cast<float>(sprite.imageHeight) - 0.5f) / sprite.textureHeight;
  BindSpriteTexture(n, -1, false, nullptr);
  // When the list cannot grow, the texture stays bound and nothing is drawn.
  if (!textVertices.Ensure(4)) return;
  textVertices.count = 4;
  textVertices[0] = VertexAt(p0, 0, 0);
  textVertices[1] = VertexAt(p1, umax, 0);
  textVertices[2] = VertexAt(p2, umax, vmax);
  textVertices[3] = VertexAt(p3, 0, vmax);
  // Sprite textures repeat, so this draw clamps to keep texels from the opposite edge out of the
  // sample; repeating is set back afterwards.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  DrawTextVertices(PrimitiveMode::kQuads);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Flat text is centred with the glyph size of the font it is drawn in.
void GlRenderer::DrawText3D(int32_t n, const char* text, float x, float y, float z, float size) {
  if (n < 0 || n >= kFontCount || !text) return;
  const CapabilityOff noCulling(GL_CULL_FACE);
  const CapabilityOff noLighting(GL_LIGHTING);
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const size_t length = std::strlen(text);
  // Each character takes four vertices, so longer text would overflow the int32 vertex count.
  if (length > static_cast<size_t>(INT32_MAX / 4)) return;
  // A nonzero size, NaN included, draws quads in the scene; a size of exactly 0 projects the point
  // and draws flat screen text there.
  if (!(size == 0.0f)) {
    const int32_t s = FirstFontSprite + n;
    BindSpriteTexture(s, -1, false, nullptr);
    const SpriteRecord& font = sprites[s];
    const FontGrid grid = FontGrid::Of(font);
    const float ds = grid.ds;
    const float dt = grid.dt;
    // Each character is f units square: size times a sixteenth of the font image's width. A
    // 256-wide font at size 0.1 gives 1.6 units.
    const float f = size * static_cast<float>(font.imageWidth / 16);
    const CameraAxes axes = AxesOf(m);
    const Vec3 right = f * axes.right;
    const Vec3 up = f * axes.up;
    Vec3 p = Vec3{x, y, z} - (static_cast<float>(length) / 2.0f) * right;
    const bool laidOut =
        grid.LayOut(text, length, textVertices, [&](TextVertex* v, float s0, float t0) {
          v[0] = VertexAt(p, s0, t0);
          v[1] = VertexAt(p + right, s0 + ds, t0);
          v[2] = VertexAt(p + right + up, s0 + ds, t0 + dt);
          v[3] = VertexAt(p + up, s0, t0 + dt);
          p = p + right;
        });
    if (!laidOut) return;
    DrawTextVertices(PrimitiveMode::kQuads);
    return;
  }
  GLfloat projection[16];
  GLint viewport[4];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const GLfloat point[4] = {x, y, z, 1.0f};
  GLfloat eye[4];
  GLfloat clip[4];
  Transform(m, point, eye);
  Transform(projection, eye, clip);
  // A point with w = 0 has no projected position, so nothing is drawn.
  if (clip[3] == 0.0f) return;
  const float dx = clip[0] / clip[3];
  const float dy = clip[1] / clip[3];
  const float dz = clip[2] / clip[3];
  int32_t glyphWidth = 0;
  int32_t glyphHeight = 0;
  GetFontGlyphSize(n, &glyphWidth, &glyphHeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Top 0 and bottom viewportHeight make y grow downward in pixel units.
  glOrtho(0, viewportWidth, viewportHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Normalized x maps to pixels and then shifts left by half the text's width. With dx = 0 in an
  // 800-wide viewport and 10 glyphs 8 wide, sx = 400 - 40 = 360.
  const float sx = (dx + 1.0f) / 2.0f * static_cast<float>(viewport[2]) -
                   static_cast<float>(length) * static_cast<float>(glyphWidth) / 2.0f;
  // dy is flipped for y-down, and the text is raised one glyph height so that it ends at the
  // projected point.
  const float sy = (1.0f - dy) / 2.0f * static_cast<float>(viewport[3]) -
                   static_cast<float>(glyphHeight);
  DrawText(n, text, sx, sy, -dz);
  // Both matrices are restored, ending with the modelview mode active.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

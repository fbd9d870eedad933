/*
 * Maps points between scene and window coordinates and builds the wire triangles of the debug
 * sphere. Matrix work runs in double on 16-value column-order arrays. ProjectPoint carries a point
 * through modelview and then projection. UnprojectPoint multiplies projection by modelview and
 * inverts the product. The file-local Multiply, Transform and Invert helpers serve only these two.
 * DrawSubdividedTriangle recurses over one icosahedron face at a time and hands each smallest
 * triangle to the caller's LineLoopSink.
 */
#include "scene3d/projection.h"

#include "core/basic_number.h"

namespace {

constexpr float kX = 0.525731087f;
constexpr float kZ = 0.850650787f;

// out = a x b, 4x4 column order, in double.
void Multiply(const float* a, const float* b, double* out) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      // Element (r, c) of the product is row r of a times column c of b; a's row r is a[r], a[4 +
      // r], a[8 + r], a[12 + r].
      for (int k = 0; k < 4; ++k) sum += double{a[4 * k + r]} * b[4 * c + k];
      out[4 * c + r] = sum;
    }
  }
}

// out = m x in for a double matrix, with in taken as a full four-component column (w included).
void Transform(const double* m, const double* in, double* out) {
  for (int r = 0; r < 4; ++r) {
    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
  }
}

// The same product for a float matrix, so the caller's matrices need no copying into double first;
// each product is still formed in double.
void TransformFloat(const float* m, const double* in, double* out) {
  for (int r = 0; r < 4; ++r) {
    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
  }
}

// The inverse by cofactors; false when the determinant is exactly 0.
bool Invert(const double* m, double* inverse) {
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
           m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
           m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
           m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
           m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
            m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
           m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
           m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
            m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
            m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
           m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
           m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
            m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
            m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The determinant is expanded along the first column, reusing the cofactors already in inv[0],
  // inv[4], inv[8] and inv[12].
  const double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Only an exact zero is refused, so a nearly singular matrix still gives an inverse with very
  // large entries.
  if (determinant == 0.0) return false;
  for (int i = 0; i < 16; ++i) inverse[i] = inv[i] / determinant;
  return true;
}

}  // namespace

const Vec3 kIcosahedronVertices[12] = {
    {-kX, 0.0f, kZ}, {kX, 0.0f, kZ},  {-kX, 0.0f, -kZ}, {kX, 0.0f, -kZ},
    {0.0f, kZ, kX},  {0.0f, kZ, -kX}, {0.0f, -kZ, kX},  {0.0f, -kZ, -kX},
    {kZ, kX, 0.0f},  {-kZ, kX, 0.0f}, {kZ, -kX, 0.0f},  {-kZ, -kX, 0.0f}};

// Each row names three of the twelve vertices above by index 0..11.
const int32_t kIcosahedronFaces[kIcosahedronFaceCount][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8},  {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};

bool ProjectPoint(const ViewportBox& viewport, const float* projection, const float* modelview,
                  float x, float y, float z, float* windowX, float* windowY, float* windowZ) {
  const double point[4] = {x, y, z, 1.0};
  double eye[4];
  double clip[4];
  TransformFloat(modelview, point, eye);
  TransformFloat(projection, eye, clip);
  // A clip w of 0 lies in the eye's plane and has no division to normalised coordinates; the
  // outputs stay as the caller left them.
  if (clip[3] == 0.0) return false;
  const double ndc[3] = {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
  *windowX = ToFloat(viewport.x + viewport.width * (ndc[0] + 1.0) * 0.5);
  *windowY = ToFloat(viewport.height - (viewport.y + viewport.height * (ndc[1] + 1.0) * 0.5));
  *windowZ = ToFloat((ndc[2] + 1.0) * 0.5);
  return true;
}

bool UnprojectPoint(const ViewportBox& viewport, const float* projection, const float* modelview,
                    float windowX, float windowY, float windowZ, float* x, float* y, float* z) {
  // This test comes first because both divisions below use width and height.
  if (viewport.width == 0 || viewport.height == 0) return false;
  double combined[16];
  Multiply(projection, modelview, combined);
  double inverse[16];
  if (!Invert(combined, inverse)) {
    // i % 5 == 0 holds for 0, 5, 10 and 15, the diagonal of a column-order 4x4, so a singular
    // product leaves window coordinates as they are apart from the normalising.
    for (int i = 0; i < 16; ++i) inverse[i] = i % 5 == 0 ? 1.0 : 0.0;
  }
  // The inverse of ProjectPoint's mapping with y not flipped: windowX 400 over x 0, width 800
  // gives 2 x 400 / 800 - 1 = 0.
  const double in[4] = {2.0 * (windowX - viewport.x) / viewport.width - 1.0,
                        2.0 * (windowY - viewport.y) / viewport.height - 1.0,
                        2.0 * windowZ - 1.0, 1.0};
  double out[4];
  Transform(inverse, in, out);
  // A w of 0 after the inverse is a point at infinity; the outputs stay untouched.
  if (out[3] == 0.0) return false;
  *x = ToFloat(out[0] / out[3]);
  *y = ToFloat(out[1] / out[3]);
  *z = ToFloat(out[2] / out[3]);
  return true;
}

void DrawSubdividedTriangle(Vec3 centre, float radius, Vec3 a, Vec3 b, Vec3 c, int32_t depth,
                            LineLoopSink& sink) {
  if (depth <= 0) {
    sink.LineLoop(centre + a * radius, centre + b * radius, centre + c * radius);
    return;
  }
  // Normalising the summed corners pushes each edge midpoint back onto the unit sphere, so the
  // splits bulge outwards rather than staying flat.
  const Vec3 ab = Normalised(a + b);
  const Vec3 bc = Normalised(b + c);
  const Vec3 ca = Normalised(c + a);
  // Three corner triangles and then the middle one, each with depth - 1; depth 2 therefore yields
  // 4 x 4 = 16 loops.
  DrawSubdividedTriangle(centre, radius, a, ab, ca, depth - 1, sink);
  DrawSubdividedTriangle(centre, radius, b, bc, ab, depth - 1, sink);
  DrawSubdividedTriangle(centre, radius, c, ca, bc, depth - 1, sink);
  DrawSubdividedTriangle(centre, radius, ab, bc, ca, depth - 1, sink);
}

// Axes, dots, lines, wire spheres and boxes that make 3D positions visible.
// Each puts back what the mesh drawing relies on: lighting when lights are
// on, the colour with the renderer's alpha, sizes 1, the modelview matrix.
#include <GL/gl.h>

#include "desktop/opengl/gl_renderer.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/projection.h"

namespace {

// Uses the same byte order as the fog colours, with the low byte red. glColor3f sets alpha to 1,
// so these marks ignore the renderer's alpha.
void SetColour(int32_t colour) {
  const uint32_t c = static_cast<uint32_t>(colour);
  glColor3f(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 8 & 0xFF) / 255.0f,
            static_cast<float>(c >> 16 & 0xFF) / 255.0f);
}

void Vertex(Vec3 p) { glVertex3f(p.x, p.y, p.z); }

// An arrow along one axis: the shaft, then two crossed heads.
void Arrow(Vec3 (&points)[8]) {
  // A single strip runs from the origin to the tip, across the two points of one head, back to the
  // tip, then likewise for the second head.
  glBegin(GL_LINE_STRIP);
  for (Vec3 p : points) Vertex(p);
  glEnd();
}

class GlLineLoops : public LineLoopSink {
 public:
  // Called for each small triangle of a subdivided face; each triangle becomes its own closed
  // outline.
  void LineLoop(Vec3 p0, Vec3 p1, Vec3 p2) override {
    glBegin(GL_LINE_LOOP);
    Vertex(p0);
    Vertex(p1);
    Vertex(p2);
    glEnd();
  }
};

}  // namespace

void GlZuvazede3Z::EndDebugDrawing() {
  // Lighting comes back only when some light bit is set, matching the callers, which switch it off
  // only then.
  if (lightMask != 0) glEnable(GL_LIGHTING);
  glColor4f(1, 1, 1, renderer->currentAlpha);
}

void GlZuvazede3Z::DrawAxes(float x, float y, float z) {
  glPushMatrix();
  // Loads the camera alone, so the axes sit at world position (x, y, z) whatever object transform
  // is current. The push and pop keep that transform.
  glLoadMatrixf(viewMatrix);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LINE_SMOOTH);
  // A sprite index of 0 or more means texturing is on. It is switched off for the lines and back
  // on at the end.
  const bool textured = renderer->boundSprite >= 0;
  if (textured) glDisable(GL_TEXTURE_2D);
  if (lightMask != 0) glDisable(GL_LIGHTING);
  glTranslatef(x, y, z);
  // Scales the unit arrows so each one is 20 units long.
  glScalef(20, 20, 20);
  Vec3 red[8] = {{0, 0, 0},          {1, 0, 0},       {0.75f, 0.25f, 0}, {0.75f, -0.25f, 0},
                 {1, 0, 0},          {0.75f, 0, 0.25f}, {0.75f, 0, -0.25f}, {1, 0, 0}};
  Vec3 green[8] = {{0, 0, 0},          {0, 1, 0},         {0, 0.75f, 0.25f}, {0, 0.75f, -0.25f},
                   {0, 1, 0},          {0.25f, 0.75f, 0}, {-0.25f, 0.75f, 0}, {0, 1, 0}};
  Vec3 blue[8] = {{0, 0, 0},          {0, 0, 1},         {0.25f, 0, 0.75f}, {-0.25f, 0, 0.75f},
                  {0, 0, 1},          {0, 0.25f, 0.75f}, {0, -0.25f, 0.75f}, {0, 0, 1}};
  // With the low byte as red, 0x0000FF draws the X arrow red and 0xFF0000 draws the Z arrow blue.
  SetColour(0x0000FF);
  Arrow(red);
  SetColour(0x00FF00);
  Arrow(green);
  SetColour(0xFF0000);
  Arrow(blue);
  if (lightMask != 0) glEnable(GL_LIGHTING);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_COLOR_MATERIAL);
  if (textured) glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, renderer->currentAlpha);
  glPopMatrix();
}

void GlZuvazede3Z::DrawDot3D(Vec3 point, int32_t colour, float size) {
  glPushMatrix();
  glEnable(GL_COLOR_MATERIAL);
  SetColour(colour);
  glEnable(GL_POINT_SMOOTH);
  if (lightMask != 0) glDisable(GL_LIGHTING);
  // Index -1 leaves no sprite texture bound, so the dot is drawn in plain colour.
  renderer->BindSpriteTexture(-1, -1, false, nullptr);
  glPointSize(size);
  glBegin(GL_POINTS);
  Vertex(point);
  glEnd();
  glPointSize(1);
  glDisable(GL_POINT_SMOOTH);
  glColor4f(1, 1, 1, renderer->currentAlpha);
  glDisable(GL_COLOR_MATERIAL);
  EndDebugDrawing();
  glPopMatrix();
}

void GlZuvazede3Z::DrawLine3D(Vec3 from, Vec3 to, int32_t colour, float width) {
  glPushMatrix();
  glEnable(GL_COLOR_MATERIAL);
  SetColour(colour);
  glEnable(GL_LINE_SMOOTH);
  if (lightMask != 0) glDisable(GL_LIGHTING);
  renderer->BindSpriteTexture(-1, -1, false, nullptr);
  glLineWidth(width);
  glBegin(GL_LINES);
  Vertex(from);
  Vertex(to);
  glEnd();
  glLineWidth(1);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_COLOR_MATERIAL);
  EndDebugDrawing();
  glPopMatrix();
}

void GlZuvazede3Z::DrawDebugSphere(Vec3 centre, float radius, int32_t colour, int16_t width) {
  if (lightMask != 0) glDisable(GL_LIGHTING);
  renderer->BindSpriteTexture(-1, -1, false, nullptr);
  glDisable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
  glLineWidth(width);
  glPushMatrix();
  SetColour(colour);
  GlLineLoops loops;
  // Each icosahedron face is split one level and outlined through the sink, giving a wire sphere
  // around the centre.
  for (const int32_t(&face)[3] : kIcosahedronFaces) {
    DrawSubdividedTriangle(centre, radius, kIcosahedronVertices[face[0]], kIcosahedronVertices[face[1]],
                           kIcosahedronVertices[face[2]], 1, loops);
  }
  glLineWidth(1);
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
  EndDebugDrawing();
}

void GlZuvazede3Z::DrawDebugBox(Vec3 centre, Vec3 a, Vec3 b, Vec3 c, int32_t colour, int16_t width) {
  renderer->BindSpriteTexture(-1, -1, false, nullptr);
  glDisable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
  glLineWidth(width);
  glPushMatrix();
  SetColour(colour);
  if (lightMask != 0) glDisable(GL_LIGHTING);
  // a, b and c are half edges from the centre. With a=(1,0,0), b=(0,1,0), c=(0,0,1) and centre 0,
  // p is (-1,-1,-1) and pabc is (1,1,1).
  const Vec3 a2 = a * 2.0f;
  const Vec3 b2 = b * 2.0f;
  const Vec3 c2 = c * 2.0f;
  const Vec3 p = centre - a - b - c;
  const Vec3 pa = p + a2;
  const Vec3 pab = pa + b2;
  const Vec3 pabc = pab + c2;
  const Vec3 pbc = p + b2 + c2;
  const Vec3 pc = p + c2;
  // Three edges leave p, three end at pabc and six join the remaining corners, all drawn as
  // separate line pairs.
  const Vec3 edges[12][2] = {{p, pa},    {p, p + b2},  {p, pc},         {pa, pab},       {pa, pa + c2},   {pab, pab - a2},
                             {pab, pabc}, {pabc, pabc - a2}, {pabc, pabc - b2}, {pbc, pbc - b2}, {pbc, pbc - c2}, {pc, pc + a2}};
  glBegin(GL_LINES);
  for (const Vec3(&edge)[2] : edges) {
    Vertex(edge[0]);
    Vertex(edge[1]);
  }
  glEnd();
  glLineWidth(1);
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
  EndDebugDrawing();
}

// Meshes drawn through the commands: the frames a draw blends, known
// pictures of plain, blended, textured, scrolled, two-texture,
// sphere-mapped, lit, vertex-coloured (plain and blended) and point-lit
// draws from buffers and from client arrays, the
// static buffer after a rebuild, culling, world and model slots, copies of
// drawn meshes, texture numbers out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/number_array.h"
#include "desktop/opengl/gl_entry_points.h"
#include "scene3d/object_commands.h"
#include "scene3d/opengl/gl_mesh_draw_data.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class MeshDrawingTest : public SceneFixture {
 protected:
  // The screen after the draw, on a cleared flat view.
  RgbaPicture Drawn(const std::function<void()>& draw) {
    ClearScene();
    FlatView();
    draw();
    return Screen();
  }
  MeshObjectX& Mesh(int32_t n, int32_t k = 0) { return Scene().slots[n].meshes[k]; }
};

TEST_F(MeshDrawingTest, BlendsDrawTheFramesTheyName) {
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 7).c_str(), 1), 1.0);
  const RgbaPicture frame2 = Drawn([] { DRAWOBJECT(1, 2); });
  EXPECT_EQ(frame2.Colour(Column(3.5f), Row(1.5f)), kWhite);
  EXPECT_TRUE(Drawn([] { DRAWOBJECTANIMATED(1, 0, 4, 0.5, 1); }).rgba == frame2.rgba);
  // 0.4 of the way from frame 2 to frame 3: the quad's left edge at 3.4.
  const RgbaPicture at24 = Drawn([] { DRAWOBJECTANIMATED(1, 0, 4, 0.6, 1); });
  EXPECT_EQ(at24.Colour(Column(3.4f) - 1, Row(1.5f)), 0u);
  EXPECT_EQ(at24.Colour(Column(3.4f), Row(1.5f)), kWhite);
  EXPECT_EQ(at24.Colour(Column(4.4f) - 1, Row(1.5f)), kWhite);
  EXPECT_EQ(at24.Colour(Column(4.4f), Row(1.5f)), 0u);
  // Frames outside the mesh are held to its first and last.
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(1, -3); }).rgba == Drawn([] { DRAWOBJECT(1, 0); }).rgba);
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(1, 99); }).rgba == Drawn([] { DRAWOBJECT(1, 6); }).rgba);
  EXPECT_FALSE(Drawn([] { DRAWOBJECT(1, 6); }).rgba == Drawn([] { DRAWOBJECT(1, 5); }).rgba);
}

// 0x00BBGGRR of four by four blocks: picture A of 16 x 16 pixels, blocks
// of 4; picture B of 8 x 8, blocks of 2. Block (column, row from the top).
uint32_t BlockA(int32_t column, int32_t row) {
  const uint32_t channels[4] = {0xFF, 0xC0, 0x80, 0x40};
  return channels[column] | channels[row] << 8 | channels[(column + row) % 4] << 16;
}
uint32_t BlockB(int32_t column, int32_t row) {
  const uint32_t channels[4] = {0x80, 0xFF, 0x40, 0xC0};
  return channels[row] | channels[(column + 2 * row) % 4] << 8 | channels[column] << 16;
}
// Channel by channel a x b / 255, as GL_MODULATE combines them.
uint32_t Product(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= ((a >> shift & 0xFF) * (b >> shift & 0xFF) + 127) / 255 << shift;
  return out;
}
// The colour of the channels' levels, each 255 x level held to 255.
uint32_t Levels(double red, double green, double blue) {
  auto channel = [](double level) { return static_cast<uint32_t>(std::lround(255 * std::min(1.0, level))); };
  return channel(red) | channel(green) << 8 | channel(blue) << 16;
}
uint32_t Grey(double level) { return Levels(level, level, level); }

// Each channel within 3 of the expected one.
void ExpectColour(uint32_t got, uint32_t want, const std::string& where) {
  for (int shift = 0; shift < 24; shift += 8) {
    EXPECT_NEAR(got >> shift & 0xFF, want >> shift & 0xFF, 3) << where << ": " << std::hex << got << " for " << want;
  }
}

// A point of the flat view and the colour expected there.
struct Sample {
  float x, y;
  uint32_t colour;
};

// The texture quad: x 4..28, y 4..20, u 0..1 left to right, v 0..1 bottom
// to top; a sprite's first row lies at t = 1, so the picture stands on its
// head. The block of a picture of four by four blocks at the centre of each
// block of the quad, with a texture offset of whole blocks.
std::vector<Sample> QuadBlocks(const std::function<uint32_t(int32_t, int32_t)>& block, int32_t shiftU = 0,
                               int32_t shiftV = 0) {
  std::vector<Sample> samples;
  for (int32_t fromBottom = 0; fromBottom < 4; ++fromBottom) {
    for (int32_t column = 0; column < 4; ++column) {
      samples.push_back({4 + 6 * (column + 0.5f), 4 + 4 * (fromBottom + 0.5f),
                         block((column + shiftU) % 4, (fromBottom + shiftV) % 4)});
    }
  }
  return samples;
}

// The coloured sheet's colour at grid point (x, y) (world 4 + 4x, 4 + 4y):
// its table's 0x2040F0, 0x30D060, 0xE08020 and white by (x + 2y) % 4.
uint32_t SheetColour(int32_t x, int32_t y) {
  const uint32_t table[4] = {0x2040F0, 0x30D060, 0xE08020, 0xFFFFFF};
  return table[(x + 2 * y) % 4];
}

// A triangle's corner: where it lies in the flat view and its colour's
// levels (red, green, blue, 0 to 1).
struct Corner {
  double x, y;
  double level[3];
};

Corner At(double x, double y, uint32_t colour) {
  return {x, y, {(colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0}};
}

// The sample at the triangle's middle, expecting what smooth shading gives
// there: the corners' levels interpolated at the centre of the pixel the
// sample reads (Column(x), Row(y)).
Sample Shaded(const Corner (&t)[3]) {
  const float x = static_cast<float>((t[0].x + t[1].x + t[2].x) / 3);
  const float y = static_cast<float>((t[0].y + t[1].y + t[2].y) / 3);
  const double px = (std::floor(x * 10.0f) + 0.5) / 10, py = (std::floor(y * 10.0f) - 0.5) / 10;
  const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
  const double w1 = ((px - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (py - t[0].y)) / area;
  const double w2 = ((t[1].x - t[0].x) * (py - t[0].y) - (px - t[0].x) * (t[1].y - t[0].y)) / area;
  double level[3];
  for (int c = 0; c < 3; ++c) level[c] = (1 - w1 - w2) * t[0].level[c] + w1 * t[1].level[c] + w2 * t[2].level[c];
  return {x, y, Levels(level[0], level[1], level[2])};
}

// The middle of every triangle of the coloured sheet moved by (shift,
// shift), and the black just left of the sheet.
std::vector<Sample> SheetMiddles(float shift) {
  std::vector<Sample> samples;
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 6; ++column) {
      auto corner = [&](int32_t x, int32_t y) { return At(4 + 4 * x + shift, 4 + 4 * y + shift, SheetColour(x, y)); };
      samples.push_back(Shaded({corner(column, row), corner(column + 1, row), corner(column, row + 1)}));
      samples.push_back(Shaded({corner(column, row + 1), corner(column + 1, row), corner(column + 1, row + 1)}));
    }
  }
  samples.push_back({3.85f + shift, 12, 0});
  return samples;
}

TEST_F(MeshDrawingTest, MeshesDrawKnownPicturesFromBuffersAndClientArrays) {
  constexpr int32_t kQuad = 1, kSheet = 2, kMoving = 3, kSmall = 4, kLit = 5, kColoured = 10;
  SETNORMALMODE(1);  // flat normals: +z for quads wound clockwise
  BuildQuad(kQuad, 4, 4, 28, 20, 0, kWhite, true);
  BuildQuad(kSmall, 26, 2, 30, 6, 0, kWhite, true);
  for (int32_t k = 0; k < 4; ++k) BuildQuad(kLit + k, 2 + 8 * k, 2, 6 + 8 * k, 6, 0, kWhite, true);
  BuildQuad(kLit + 4, 2, 14, 6, 18, 0, 0x4080FF, true);
  ASSERT_EQ(LOADOBJECT(SheetModel("sheet.ddd", 2, false).c_str(), kSheet), 1.0);
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 2).c_str(), kMoving), 1.0);
  ASSERT_EQ(LOADOBJECT(SheetModel("coloured.ddd", 2, true).c_str(), kColoured), 1.0);
  LoadPicture(5, 16, 16, [](int32_t x, int32_t y) { return BlockA(x / 4, y / 4); });
  LoadPicture(6, 8, 8, [](int32_t x, int32_t y) { return BlockB(x / 2, y / 2); });
  constexpr uint32_t kBlack = 0;

  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<Sample> expected;
  };
  // Sphere mapping at the small quad (26..30, 2..6), its normal +z and the
  // eye at the origin: s = 0.5 + x / (2 sqrt 2 |p|), t likewise with y: s
  // 0.84..0.86 and t 0.52..0.58: block column 3, row 1 everywhere.
  const uint32_t sphereMapped = BlockA(3, 1);
  // Lit by a white directional light at angle a from the normal: the
  // global ambient 0.2 of the white material plus cos a.
  const double angles[4] = {0, 40, 70, 100};
  std::vector<Sample> lit;
  for (int32_t k = 0; k < 4; ++k) {
    lit.push_back({4.0f + 8 * k, 4, Grey(0.2 + std::max(0.0, std::cos(angles[k] * M_PI / 180)))});
  }
  // The quad coloured 0x4080FF under a light of the same colour at 60
  // degrees: 0.2 + 0.5 x light x colour per channel.
  const double red = 1.0, green = 0x80 / 255.0, blue = 0x40 / 255.0;
  lit.push_back({4, 16, Levels(0.2 + 0.5 * red * red, 0.2 + 0.5 * green * green, 0.2 + 0.5 * blue * blue)});
  // A point light of 0x4080FF at (16, 12, 8) over the quads lit above
  // (flat, normal +z): each corner p lit 0.2 + light x colour x 8 / |light
  // - p| (the cosine there), sampled in the middle of each quad's first
  // triangle.
  const double light[3] = {red, green, blue};
  auto pointLit = [&](double x, double y, const double (&colour)[3]) {
    const double cosine = 8 / std::sqrt((16 - x) * (16 - x) + (12 - y) * (12 - y) + 64);
    Corner lit{x, y, {}};
    for (int c = 0; c < 3; ++c) lit.level[c] = std::min(1.0, 0.2 + cosine * light[c] * colour[c]);
    return lit;
  };
  std::vector<Sample> pointLight;
  const double white[3] = {1, 1, 1}, quadColour[3] = {red, green, blue};
  for (int32_t k = 0; k < 5; ++k) {
    const double x0 = k < 4 ? 2 + 8 * k : 2, y0 = k < 4 ? 2 : 14;
    const double(&colour)[3] = k < 4 ? white : quadColour;
    pointLight.push_back(
        Shaded({pointLit(x0, y0, colour), pointLit(x0, y0 + 4, colour), pointLit(x0 + 4, y0, colour)}));
  }
  const Case cases[] = {
      {"plain", [] { DRAWOBJECT(kSheet, 0); },
       {{4.5f, 4.5f, kWhite}, {16, 12, kWhite}, {27.5f, 19.5f, kWhite}, {3.5f, 12, kBlack}, {28.5f, 19.5f, kBlack}}},
      {"second frame", [] { DRAWOBJECT(kSheet, 1); },
       {{4.5f, 4.5f, kBlack}, {5.5f, 5.5f, kWhite}, {28.5f, 20.5f, kWhite}}},
      {"blended", [] { DRAWOBJECTANIMATED(kMoving, 0, 1, 0.3, 0); },
       {{1.2f, 1.5f, kBlack}, {1.4f, 1.5f, kWhite}, {2.2f, 1.5f, kWhite}, {2.4f, 1.5f, kBlack}}},
      {"textured", [] {
         SETOBJECTTEXTURE(5, -1);
         DRAWOBJECT(kQuad, 0);
       },
       QuadBlocks(BlockA)},
      {"offset", [] {
         SETTEXTURESCROLL(0.25, 0.5);
         SETOBJECTTEXTURE(5, -1);
         DRAWOBJECT(kQuad, 0);
       },
       QuadBlocks(BlockA, 1, 2)},
      {"two textures", [] {
         SETOBJECTTEXTURE(5, 6);
         DRAWOBJECT(kQuad, 0);
       },
       QuadBlocks([](int32_t c, int32_t r) { return Product(BlockA(c, r), BlockB(c, r)); })},
      {"sphere-mapped", [] {
         SETSPHEREMAPPING(1);
         SETOBJECTTEXTURE(5, -1);
         DRAWOBJECT(kSmall, 0);
       },
       {{26.5f, 2.5f, sphereMapped}, {29.5f, 2.5f, sphereMapped}, {26.5f, 5.5f, sphereMapped},
        {29.5f, 5.5f, sphereMapped}}},
      {"lit", [&] {
         for (int32_t k = 0; k < 4; ++k) {
           const double a = angles[k] * M_PI / 180;
           SETLIGHT(0, 0xFFFFFF, 0, 0, 0, -std::sin(a), 0, -std::cos(a), 180);
           DRAWOBJECT(kLit + k, 0);
         }
         SETLIGHT(0, 0x4080FF, 0, 0, 0, -std::sin(M_PI / 3), 0, -std::cos(M_PI / 3), 180);
         DRAWOBJECT(kLit + 4, 0);
       },
       lit},
      {"coloured", [] { DRAWOBJECT(kColoured, 0); }, SheetMiddles(0)},
      {"coloured, blended", [] { DRAWOBJECTANIMATED(kColoured, 0, 1, 0.3, 0); }, SheetMiddles(0.3f)},
      {"point light", [&] {
         SETLIGHT(0, 0, 0, 0, 0, 0, 0, 0, 0);  // the light the last scene left on
         SETLIGHT(1, 0x4080FF, 16, 12, 8, 0, 0, 0, 120);
         for (int32_t k = 0; k < 5; ++k) DRAWOBJECT(kLit + k, 0);
         SETLIGHT(1, 0, 0, 0, 0, 0, 0, 0, 0);
       },
       pointLight},
  };
  for (const Case& c : cases) {
    for (const bool buffers : {true, false}) {
      const auto bind = glEntryPoints.glBindBufferARB;
      if (!buffers) glEntryPoints.glBindBufferARB = nullptr;
      const RgbaPicture drawn = Drawn(c.draw);
      glEntryPoints.glBindBufferARB = bind;
      for (const Sample& at : c.expected) {
        ExpectColour(drawn.Colour(Column(at.x), Row(at.y)), at.colour,
                     std::string(c.name) + (buffers ? "" : " without buffers") + " at " + std::to_string(at.x) +
                         ", " + std::to_string(at.y));
      }
    }
  }
}

TEST_F(MeshDrawingTest, TheStaticBufferFollowsARebuild) {
  // Built without normals: every vertex takes the table's first, (-0.526,
  // 0, 0.851); the first shadow draw computes the flat normals, +z, and
  // rebuilds the triangles. Lit along (0.8, 0, -0.6): 0.2 + N.L.
  SETNORMALMODE(0);
  BuildQuad(1, 4, 4, 28, 20, 0, kWhite, true);
  auto lit = [] {
    SETLIGHT(0, 0xFFFFFF, 0, 0, 0, 0.8, 0, -0.6, 180);
    DRAWOBJECT(1, 0);
  };
  ExpectColour(Drawn(lit).Colour(Column(16), Row(12)), Grey(0.2 + 0.8 * 0.525731 + 0.6 * 0.850651), "loaded");
  ASSERT_NE(static_cast<GlMeshDrawData*>(Mesh(1).drawData)->staticBuffer, 0u);
  const uint32_t builds = Mesh(1).buildCount;
  Drawn([] {
    SETLIGHT(-3, 0xFFFFFF, 0, 0, 50, 0, 0, 0, 1);
    DRAWOBJECT(1, 0);
    SETLIGHT(-3, 0xFFFFFF, 0, 0, 50, 0, 0, 0, 0);
  });
  ASSERT_NE(Mesh(1).buildCount, builds);
  ExpectColour(Drawn(lit).Colour(Column(16), Row(12)), Grey(0.8), "rebuilt");
  const auto bind = glEntryPoints.glBindBufferARB;
  glEntryPoints.glBindBufferARB = nullptr;
  ExpectColour(Drawn(lit).Colour(Column(16), Row(12)), Grey(0.8), "rebuilt, without buffers");
  glEntryPoints.glBindBufferARB = bind;
}

TEST_F(MeshDrawingTest, ACulledMeshLeavesTheGlStateAlone) {
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 1).c_str(), 1), 1.0);
  ClearScene();
  FlatView();
  SETPOSITION(40, 0, 0);  // the quad at x 41..42, past the right plane
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  const RgbaPicture before = Screen();
  DRAWOBJECT(1, 0);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 0.25f);
  EXPECT_EQ(colour[2], 0.75f);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_EQ(Mesh(1).drawData, nullptr);  // no buffer made
  EXPECT_TRUE(Screen().rgba == before.rgba);
  SETPOSITION(30, 0, 0);  // one unit in: drawn
  DRAWOBJECT(1, 0);
  EXPECT_EQ(Pixel(Column(31.5f), Row(1.5f)), kWhite);
}

TEST_F(MeshDrawingTest, ANeedleStretchedAfterATurnIsNotCulledAtTheScreensEdge) {
  // A bar 4 long and 1 wide along (1, -1): turned 45 degrees it lies along
  // x, and the parent level stretches it to 40 x 1, centred 17 units past
  // the right edge: x 29..69 at y 11.5..12.5, its left 3 units in view.
  const float d = 2 / std::sqrt(2.0f), n = 0.5f / std::sqrt(2.0f);
  BEGINOBJECT(1);
  ADDOBJECTVERTEX(-d - n, d - n, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(d - n, -d - n, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(-d + n, d + n, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(d + n, -d + n, 0, 0, 0, kWhite);
  ENDOBJECT();
  const RgbaPicture drawn = Drawn([] {
    SETPOSITION(49, 12, 0);
    SETSCALE(10, 1, 1);
    PUSHTRANSFORM();
    ADDROTATION(45, 0, 0, 1);
    DRAWOBJECT(1, 0);
  });
  int32_t white = 0;
  for (int32_t i = 0; i < 320 * 240; ++i) white += drawn.Colour(i % 320, i / 320) == kWhite;
  EXPECT_NEAR(white, 300, 30);
  EXPECT_EQ(drawn.Colour(Column(30.5f), Row(12)), kWhite);
}

TEST_F(MeshDrawingTest, ATinyMeshScaledUpIsCulledByItsSizeAsDrawn) {
  // A quad of half-size 1e-4 scaled by 100,000: 20 x 20 units centred 8
  // units past the right edge (x 30..50, y 2..22), 2 of them in view.
  const float h = 1e-4f;
  BEGINOBJECT(1);
  ADDOBJECTVERTEX(-h, -h, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(h, -h, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(-h, h, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(h, h, 0, 0, 0, kWhite);
  ENDOBJECT();
  const RgbaPicture drawn = Drawn([] {
    SETPOSITION(40, 12, 0);
    SETSCALE(100000, 100000, 100000);
    DRAWOBJECT(1, 0);
  });
  int32_t white = 0;
  for (int32_t i = 0; i < 320 * 240; ++i) white += drawn.Colour(i % 320, i / 320) == kWhite;
  EXPECT_NEAR(white, 20 * 200, 100);
  EXPECT_EQ(drawn.Colour(Column(31.5f), Row(12)), kWhite);
}

// An object matrix whose w is 4 draws the object at a quarter of where its
// other columns put it, as the matrix with w 1 and a quarter of them does;
// culling places it there too, and still culls it where that is outside.
TEST_F(MeshDrawingTest, CullingDividesByTheObjectMatrixsW) {
  BuildQuad(1, 0, 0, 4, 4, 0, kWhite);
  BuildQuad(2, 0, 0, 4, 4, 0, kWhite);
  auto drawnThrough = [&](const std::vector<double>& m, int32_t n = 1) {
    NumberArray matrix;
    matrix.Dimension(16);
    for (int32_t i = 0; i < 16; ++i) matrix.At(i) = m[static_cast<size_t>(i)];
    const RgbaPicture drawn = Drawn([&] {
      MULTOBJECTMATRIX(matrix);
      DRAWOBJECT(n, 0);
    });
    int32_t white = 0;
    for (int32_t i = 0; i < 320 * 240; ++i) white += drawn.Colour(i % 320, i / 320) == kWhite;
    return white;
  };
  // Drawn at x 15..16, y 12..13: 10 x 10 pixels.
  const int32_t quarter = drawnThrough({0.25, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.25, 0, 15, 12, 0, 1});
  EXPECT_EQ(quarter, 100);
  EXPECT_EQ(drawnThrough({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 60, 48, 0, 4}), quarter);
  // With x 120 and y 48 it lies at x 30..31: drawn; with x 140, at 35..36:
  // culled before a buffer is made.
  EXPECT_EQ(drawnThrough({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 120, 48, 0, 4}), quarter);
  EXPECT_EQ(drawnThrough({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 140, 48, 0, 4}, 2), 0);
  EXPECT_EQ(Mesh(2).drawData, nullptr);
}

TEST_F(MeshDrawingTest, AWorldDrawsEveryMeshWithItsTexturesAModelItsFirst) {
  const uint32_t red = 0x0000FF;
  const uint32_t green = 0x00FF00;
  WriteBmp("red.bmp", 4, 4, [&](int32_t, int32_t) { return red; });
  WriteBmp("green.bmp", 4, 4, [&](int32_t, int32_t) { return green; });
  MovingQuadModel("a.ddd", 1, 1, 1);
  MovingQuadModel("b.ddd", 1, 4, 1);
  MovingQuadModel("c.ddd", 1, 7, 1);
  const std::string world = Path("w.ddw");
  std::ofstream(world) << ";DDW\r\n[textures]\r\ncount=2\r\n1=red.bmp\r\n2=green.bmp\r\n"
                          "[objects]\r\ncount=3\r\n1=a.ddd\r\n2=b.ddd\r\n3=c.ddd\r\n1ta=1\r\n2ta=2\r\n3ta=1\r\n"
                          "1tb=-1\r\n2tb=-1\r\n3tb=-1\r\n";  // no tb would mean the first image
  ASSERT_EQ(LOADOBJECT(world.c_str(), 3), 1.0);
  ASSERT_EQ(Scene().slots[3].meshes.count, 3);
  Mesh(3, 2).textureA = 9;  // past the world's list: no texture
  SETOBJECTTEXTURE(70000, -1);  // the sprites bound for models do not matter
  const RgbaPicture drawn = Drawn([] { DRAWOBJECT(3, 0); });
  EXPECT_EQ(drawn.Colour(Column(1.5f), Row(1.5f)), red);
  EXPECT_EQ(drawn.Colour(Column(4.5f), Row(1.5f)), green);
  EXPECT_EQ(drawn.Colour(Column(7.5f), Row(1.5f)), kWhite);

  // A model slot with a second mesh draws the first only.
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("m.ddd", 1, 1, 4).c_str(), 4), 1.0);
  ObjectSlot& slot = Scene().slots[4];
  ASSERT_TRUE(ResizeMeshArray(slot.meshes, 2));
  slot.meshes.count = 2;
  ASSERT_TRUE(CopyMeshObjectX(slot.meshes[1], slot.meshes[0]));
  const RgbaPicture model = Drawn([] { DRAWOBJECT(4, 0); });
  EXPECT_EQ(model.Colour(Column(1.5f), Row(4.5f)), kWhite);
}

TEST_F(MeshDrawingTest, CopiesShareNoGlObjectAndMovesHandThemOver) {
  ASSERT_EQ(LOADOBJECT(SheetModel("sheet.ddd", 1, true).c_str(), 1), 1.0);
  const RgbaPicture original = Drawn([] { DRAWOBJECT(1, 0); });
  auto* drawn = static_cast<GlMeshDrawData*>(Mesh(1).drawData);
  ASSERT_NE(drawn, nullptr);
  ObjectSlot& copySlot = Scene().slots[2];
  ASSERT_TRUE(ResizeMeshArray(copySlot.meshes, 1));
  copySlot.meshes.count = 1;
  ASSERT_TRUE(CopyMeshObjectX(copySlot.meshes[0], Mesh(1)));
  ComputeFrameBounds(copySlot.meshes[0]);  // bounds are made again after a copy, as after a load
  EXPECT_EQ(copySlot.meshes[0].drawData, nullptr);
  Mesh(1).Clear(false);  // deletes the source's buffers only
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(2, 0); }).rgba == original.rgba);
  auto* copied = static_cast<GlMeshDrawData*>(Mesh(2).drawData);
  ASSERT_NE(copied, nullptr);
  MeshObjectX moved;
  SwapMeshObjectX(moved, Mesh(2));
  EXPECT_EQ(moved.drawData, copied);
  EXPECT_EQ(Mesh(2).drawData, nullptr);
  SwapMeshObjectX(moved, Mesh(2));
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(2, 0); }).rgba == original.rgba);
}

TEST_F(MeshDrawingTest, SpriteNumbersOutsideTheTableBindNoTexture) {
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 1).c_str(), 1), 1.0);
  for (const auto& textures : {std::pair{70000.0, -1.0}, std::pair{-1e9, 70000.0}, std::pair{65536.0, 65536.0}}) {
    const RgbaPicture drawn = Drawn([&] {
      SETOBJECTTEXTURE(textures.first, textures.second);
      DRAWOBJECT(1, 0);
    });
    EXPECT_EQ(drawn.Colour(Column(1.5f), Row(1.5f)), kWhite) << textures.first << " " << textures.second;
  }
  DRAWOBJECT(5000, 0);  // no such object: nothing
  DRAWOBJECTANIMATED(-1, 0, 1, 0.5, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

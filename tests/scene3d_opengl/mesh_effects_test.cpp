// The effect light on the offscreen context: cel shading with its bands,
// texture sizes and outline, dot-3 bump mapping, and both without the
// multitexture entry points they need.
#include <gtest/gtest.h>

#include <cmath>

#include "core/number_array.h"
#include "scene3d/cel_shades.h"
#include "scene3d/object_commands.h"
#include "scene3d/opengl/gl_mesh_draw_data.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

constexpr uint32_t kGrey = 0x808080;
constexpr int32_t kSphere = 1;
constexpr int32_t kQuad = 2;

void SetSteps(std::initializer_list<double> steps) {
  NumberArray array;
  const std::vector<double> values(steps);
  array.SetFromList(static_cast<int32_t>(values.size()), values.data());
  SETCELSHADES(array);
}

class EffectTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    CelShades.count = 0;
  }
  void TearDown() override {
    CelShades.count = 0;
    SceneFixture::TearDown();
  }
  // A sphere of radius r about the origin in one colour, smooth normals,
  // its faces clockwise seen from outside.
  void BuildSphere(int32_t n, float r, uint32_t colour) {
    Scene().BeginObject(n, 0);
    const int rings = 16;
    const int sectors = 24;
    auto point = [&](int i, int j) {
      const double theta = M_PI * i / rings;
      const double phi = 2 * M_PI * j / sectors;
      return Vec3{static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                  static_cast<float>(r * std::sin(theta) * std::sin(phi)), static_cast<float>(r * std::cos(theta))};
    };
    auto triangle = [&](Vec3 a, Vec3 b, Vec3 c) {
      if (Dot(Cross(b - a, c - a), a + b + c) > 0) std::swap(b, c);  // clockwise from outside
      for (Vec3 p : {a, b, c}) Scene().AddObjectVertex(p.x, p.y, p.z, 0, 0, colour);
    };
    for (int i = 0; i < rings; ++i) {
      for (int j = 0; j < sectors; ++j) {
        if (i > 0) triangle(point(i, j), point(i, j + 1), point(i + 1, j));
        if (i < rings - 1) triangle(point(i, j + 1), point(i + 1, j + 1), point(i + 1, j));
      }
    }
    Scene().EndObject();
  }
  // The sphere (of radius 8 as drawn) at (16, 12) cel-shaded, the light far
  // in front, the camera said to be that far away: the outline is
  // distance x tan 50 degrees x 0.003 wide, 1.8 units at 500, unless that
  // passes half the radius.
  RgbaPicture CelSphere(double cullMode, double cameraDistance = 500, int32_t object = kSphere,
                        double scale = 1) {
    Clear(kGrey);
    glClear(GL_DEPTH_BUFFER_BIT);
    FlatView();
    Scene().cameraPosition[0] = 16;
    Scene().cameraPosition[1] = 12;
    Scene().cameraPosition[2] = static_cast<float>(cameraDistance);
    SETCULLMODE(cullMode);
    SETLIGHT(-2, 0xFFFFFF, 16, 12, 1000, 0, 0, 0, 1);
    SETPOSITION(16, 12, 0);
    SETSCALE(scale, scale, scale);
    DRAWOBJECT(object, 0);
    return Screen();
  }
  int32_t CelWidth(int32_t n) {
    const uint32_t texture = static_cast<GlMeshDrawData*>(Scene().slots[n].meshes[0].drawData)->celTexture;
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
  }
};

TEST_F(EffectTest, ACelSphereShowsBandsAndABlackOutline) {
  BuildSphere(kSphere, 8, 0x0000FF);
  SetSteps({0.25, 1.0});
  const RgbaPicture outlined = CelSphere(1);
  EXPECT_EQ(outlined.Colour(Column(16), Row(12)), 0x0000FFu);    // facing the light: full red
  // Turned away near the rim: 63 (the normals are the table's, so the
  // band's edge is only roughly at 60 degrees).
  EXPECT_EQ(outlined.Colour(Column(23.8f), Row(12)), 0x00003Fu);
  EXPECT_EQ(outlined.Colour(Column(8.2f), Row(12)), 0x00003Fu);
  EXPECT_EQ(outlined.Colour(Column(16), Row(19.8f)), 0x00003Fu);
  EXPECT_EQ(outlined.Colour(Column(25), Row(12)), 0u);            // the outline beyond the rim
  EXPECT_EQ(outlined.Colour(Column(16), Row(2.8f)), 0u);
  EXPECT_EQ(outlined.Colour(Column(27), Row(12)), kGrey);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  const RgbaPicture plain = CelSphere(0);
  EXPECT_EQ(plain.Colour(Column(16), Row(12)), 0x0000FFu);
  EXPECT_EQ(plain.Colour(Column(25), Row(12)), kGrey);  // no outline with cull mode 0
}

TEST_F(EffectTest, TheOutlineKeepsItsWidthUnderAScaleAndStopsPastHalfTheRadius) {
  BuildSphere(kSphere, 8, 0x0000FF);
  BuildSphere(kSphere + 10, 4, 0x0000FF);
  // The sphere of radius 8, and that of radius 4 scaled by 2, draw alike.
  for (const auto& [object, scale] : {std::pair{kSphere, 1.0}, std::pair{kSphere + 10, 2.0}}) {
    // 1.8 wide at 500 away: black from the rim at x 24 to 25.8.
    const RgbaPicture narrow = CelSphere(1, 500, object, scale);
    EXPECT_EQ(narrow.Colour(Column(25.4f), Row(12)), 0u) << scale;
    EXPECT_EQ(narrow.Colour(Column(26.3f), Row(12)), kGrey) << scale;
    EXPECT_EQ(narrow.Colour(Column(16), Row(3.2f)), 0u) << scale;
    // 3.6 wide at 1000 away, under half the radius: black out to 27.6.
    const RgbaPicture wide = CelSphere(1, 1000, object, scale);
    EXPECT_EQ(wide.Colour(Column(27.2f), Row(12)), 0u) << scale;
    EXPECT_EQ(wide.Colour(Column(28.1f), Row(12)), kGrey) << scale;
    // 4.5 wide at 1250 away, past half the radius: no outline.
    const RgbaPicture none = CelSphere(1, 1250, object, scale);
    EXPECT_EQ(none.Colour(Column(24.5f), Row(12)), kGrey) << scale;
    EXPECT_EQ(none.Colour(Column(16), Row(3.5f)), kGrey) << scale;
    EXPECT_NE(none.Colour(Column(16), Row(12)), kGrey) << scale;  // the sphere itself
  }
}

TEST_F(EffectTest, CelTexturesAreSizedByColoursAndStepsAndNewStepsDropThem) {
  BEGINOBJECT(kQuad);  // a strip marker and four colours: 5 rows, 8 in the texture
  ADDOBJECTVERTEX(4, 4, 0, 0, 0, 0x0000FF);
  ADDOBJECTVERTEX(28, 4, 0, 1, 0, 0x00FF00);
  ADDOBJECTVERTEX(4, 20, 0, 0, 1, 0xFF0000);
  ADDOBJECTVERTEX(28, 20, 0, 1, 1, 0x00FFFF);
  ENDOBJECT();
  auto draw = [&] {
    FlatView();
    SETLIGHT(-2, 0xFFFFFF, 16, 12, 100, 0, 0, 0, 1);
    DRAWOBJECT(kQuad, 0);
  };
  draw();
  EXPECT_EQ(CelWidth(kQuad), 64);
  GLint rows = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &rows);
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(Scene().slots[kQuad].meshes[0].celRowScale, 0.125f);
  EXPECT_EQ(CelShades.count, 16);  // the default steps
  NumberArray steps;
  std::vector<double> values(17, 0.5);
  steps.SetFromList(17, values.data());
  SETCELSHADES(steps);
  EXPECT_EQ(CelWidth(kQuad), 0);  // dropped: made again with the new steps
  draw();
  EXPECT_EQ(CelWidth(kQuad), 128);
  values.assign(200, 0.5);
  steps.SetFromList(200, values.data());
  SETCELSHADES(steps);
  draw();
  EXPECT_EQ(CelWidth(kQuad), 512);
  SetSteps({0.25, 0.5, 1.0});
  ASSERT_EQ(CelShades.count, 3);
  EXPECT_EQ(CelShades[0], 63);
  EXPECT_EQ(CelShades[1], 127);
  EXPECT_EQ(CelShades[2], 255);
  EXPECT_EQ(CelWidth(kQuad), 0);
}

// The normal map of a flat surface: every texel the normal (0, 0, 1).
constexpr uint32_t kFlatNormal = 0xFF8080;

class BumpTest : public EffectTest {
 protected:
  RgbaPicture Bumped() {
    SETNORMALMODE(2);
    BuildQuad(kQuad, 4, 4, 28, 20, 0, 0xFFFFFF, true);  // facing +z in the engine's winding
    LoadPicture(7, 8, 8, [](int32_t, int32_t) { return kFlatNormal; });
    ClearScene();
    FlatView();
    SETLIGHT(-1, 0xFFFFFF, 16, 12, 5000, 0, 0, 0, 1);  // along the normal
    SETOBJECTTEXTURE(7, -1);
    DRAWOBJECT(kQuad, 0);
    return Screen();
  }
};

TEST_F(BumpTest, AFlatNormalMapLitAlongItsNormalIsWhite) {
  const uint32_t centre = Bumped().Colour(Column(16), Row(12));
  for (int shift = 0; shift < 24; shift += 8) EXPECT_GE(centre >> shift & 0xFF, 250u) << std::hex << centre;
}

class BumpWithoutMultitexture : public BumpTest {
 protected:
  void SetUp() override {
    deniedEntryPoints = {"glClientActiveTextureARB", "glMultiTexCoord2fARB"};
    BumpTest::SetUp();
  }
};

TEST_F(BumpWithoutMultitexture, TheNormalMapDrawsAsAPlainTexture) {
  EXPECT_EQ(Bumped().Colour(Column(16), Row(12)), kFlatNormal);
}

class CelWithOneUnit : public EffectTest {
 protected:
  void SetUp() override {
    deniedEntryPoints = {"glActiveTextureARB"};
    EffectTest::SetUp();
  }
};

TEST_F(CelWithOneUnit, ACelSphereStillDrawsAndOutlines) {
  BuildSphere(kSphere, 8, 0x0000FF);
  const RgbaPicture drawn = CelSphere(1);
  EXPECT_NE(drawn.Colour(Column(16), Row(12)), kGrey);
  EXPECT_EQ(drawn.Colour(Column(25), Row(12)), 0u);
}

}  // namespace

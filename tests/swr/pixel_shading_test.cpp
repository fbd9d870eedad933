// The pixel step of every kind, seen through points, which shade with the
// vertex's own values.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/swr/raster_canvas.h"

namespace {

using swr::ShaderKind;
using swr_test::kOne;
using swr_test::MakeVertex;
using swr_test::RasterRig;

struct ColorCase {
  const char* what;
  ShaderKind kind;
  uint16_t texel;
  std::initializer_list<int32_t> varyings;  // after u and v for the textured kinds
  uint16_t expected;
};

TEST(PixelShading, ColourFormulasOfEveryKind) {
  const ColorCase cases[] = {
      {"plain", ShaderKind::Plain, 0, {}, 0xFFFF},
      {"colour 1.0", ShaderKind::Color, 0, {kOne, kOne, kOne}, 0xFFFF},
      {"light 255", ShaderKind::Lit, 0, {255 * kOne}, 0xFFFF},
      {"light 300 held to 255", ShaderKind::Lit, 0, {300 * kOne}, 0xFFFF},
      {"light 1", ShaderKind::Lit, 0, {kOne}, 0x0000},
      {"negative light", ShaderKind::Lit, 0, {-5 * kOne}, 0x0000},
      {"colour and light full", ShaderKind::ColorLit, 0, {kOne, kOne, kOne, 255 * kOne}, 0xFFFF},
      {"texel", ShaderKind::Tex, 0x1234, {}, 0x1234},
      {"texel whatever the light", ShaderKind::TexLit, 0x1234, {-7 * kOne}, 0x1234},
      {"white texel by 1.0", ShaderKind::TexColor, 0xFFFF, {kOne, kOne, kOne}, 0xFFFF},
      {"white texel lit 300",
       ShaderKind::TexColorLit,
       0xFFFF,
       {kOne, kOne, kOne, 300 * kOne},
       0xF7DE},
      {"white texel, negative light",
       ShaderKind::TexColorLit,
       0xFFFF,
       {kOne, kOne, kOne, -kOne},
       0x0000},
      // A channel just below 0 reads as 0 instead of wrapping to a bright field.
      {"red just below 0", ShaderKind::Color, 0, {-1, 0, 0}, 0x0000},
      {"green just below 0", ShaderKind::Color, 0, {0, -1, 0}, 0x0000},
      {"blue far below 0", ShaderKind::ColorLit, 0, {0, 0, -kOne, 255 * kOne}, 0x0000},
      {"texel green below 0", ShaderKind::TexColor, 0xFFFF, {kOne, -3, kOne}, 0xF81F},
      {"texel blue below 0, lit",
       ShaderKind::TexColorLit,
       0xFFFF,
       {0, 0, -0x100, 255 * kOne},
       0x0000},
  };
  for (const ColorCase& c : cases) {
    for (bool depthTest : {false, true}) {
      RasterRig rig(4, 4);
      const std::vector<uint16_t> texture(4, c.texel);
      rig.canvas.BindTexture(texture, 2, 2);
      rig.rasterizer.Configure(c.kind, depthTest);
      swr::Vertex v = MakeVertex(16, 32, 0x12345678);
      int slot = swr::HasTexture(c.kind) ? 2 : 0;
      for (int32_t value : c.varyings) v.varying[slot++] = value;
      rig.rasterizer.DrawPoint(v);
      EXPECT_EQ(rig.canvas.Color(1, 2), c.expected) << c.what << (depthTest ? " Z" : "");
      EXPECT_EQ(rig.canvas.Depth(1, 2), depthTest ? 0x1234 : 0xFFFF) << c.what;
    }
  }
}

TEST(PixelShading, ColourKeySkipsTheColourButADepthTestedPixelKeepsItsDepth) {
  for (ShaderKind kind :
       {ShaderKind::Tex, ShaderKind::TexLit, ShaderKind::TexColor, ShaderKind::TexColorLit}) {
    for (bool depthTest : {false, true}) {
      for (uint8_t enabled : {0, 1}) {
        RasterRig rig(2, 2);
        const std::vector<uint16_t> texture(1, 0xF810);
        rig.canvas.BindTexture(texture, 1, 1);
        rig.canvas.state.colorKey = 0xF810;
        rig.canvas.state.colorKeyEnabled = enabled;
        rig.canvas.Clear(0x0421, 0xFFFF);
        rig.rasterizer.Configure(kind, depthTest);
        rig.rasterizer.DrawPoint(
            MakeVertex(0, 0, 0x00070000, {0, 0, kOne, kOne, kOne, 255 * kOne}));
        const bool colourWritten = rig.canvas.Color(0, 0) != 0x0421;
        EXPECT_EQ(colourWritten, enabled == 0) << static_cast<int>(kind) << depthTest;
        EXPECT_EQ(rig.canvas.Depth(0, 0), depthTest ? 7 : 0xFFFF) << static_cast<int>(kind);
      }
    }
  }
}

// Whole triangles with the key on, on both paths: a 4 x 4 texture of
// numbered texels with the key in a checker pattern, drawn twice its size
// over an 8 x 8 square of two triangles. Every pixel is its texel; keyed
// texels leave the colour as it was, and a depth-tested one stores its
// depth all the same. With the key off the key's colour is drawn.
TEST(PixelShading, TrianglesLeaveKeyedTexelsOutOfTheColourOnly) {
  constexpr uint16_t kKey = 0xF810;
  std::vector<uint16_t> texture(16);
  for (int32_t i = 0; i < 16; ++i)
    texture[static_cast<size_t>(i)] = (i + i / 4) % 2 == 0 ? kKey : static_cast<uint16_t>(i + 1);
  // u across, v down from the top, both half a pixel on at the corners, so
  // that pixel (x, y) samples the middle of column x / 2, row 3 - y / 2 (v
  // near 0 is the last stored row) on either path.
  auto texelAt = [&](int32_t x, int32_t y) {
    return texture[static_cast<size_t>((3 - y / 2) * 4 + x / 2)];
  };
  for (ShaderKind kind :
       {ShaderKind::Tex, ShaderKind::TexLit, ShaderKind::TexColor, ShaderKind::TexColorLit}) {
    for (bool depthTest : {false, true}) {
      for (uint8_t subdivide : {0, 1}) {
        for (uint8_t enabled : {0, 1}) {
          RasterRig rig(10, 10);
          rig.canvas.BindTexture(texture, 4, 4);
          rig.canvas.state.colorKey = kKey;
          rig.canvas.state.colorKeyEnabled = enabled;
          rig.canvas.Clear(0x0421, 0xFFFF);
          rig.rasterizer.Configure(kind, depthTest);
          rig.rasterizer.subdivide = subdivide;
          auto corner = [](int32_t px, int32_t py) {
            const int32_t u = (2 * px + 1) * kOne / 16, v = (2 * py + 1) * kOne / 16;
            return swr_test::PixelVertex(px, py, 0x00070000, {u, v, kOne, kOne, kOne, 255 * kOne});
          };
          rig.rasterizer.DrawTriangle(corner(0, 0), corner(0, 8), corner(8, 8));
          rig.rasterizer.DrawTriangle(corner(0, 0), corner(8, 8), corner(8, 0));
          int32_t wrong = 0;
          for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
              const bool inside = x < 8 && y < 8;
              const uint16_t texel = inside ? texelAt(x, y) : 0;
              const bool keyed = inside && enabled != 0 && texel == kKey;
              // The lit kind at light 255 darkens a full field by a step.
              uint16_t shown = texel;
              if (kind == ShaderKind::TexColorLit) {
                shown = static_cast<uint16_t>(((texel >> 11) * 255 >> 8) << 11 |
                                              (((texel >> 5) & 63) * 255 >> 8) << 5 |
                                              ((texel & 31) * 255 >> 8));
              }
              wrong += rig.canvas.Color(x, y) != (inside && !keyed ? shown : 0x0421);
              wrong += rig.canvas.Depth(x, y) != (inside && depthTest ? 7 : 0xFFFF);
            }
          }
          EXPECT_EQ(wrong, 0) << swr_test::VariantName(static_cast<int>(kind) * 2 + depthTest)
                              << " subdivided " << int{subdivide} << " key " << int{enabled};
          EXPECT_TRUE(rig.canvas.GuardsIntact());
        }
      }
    }
  }
}

TEST(PixelShading, DepthTestPassesOnEqualAndFailsOneAboveForEveryKind) {
  for (int kind = 0; kind < 8; ++kind) {
    RasterRig rig(2, 1);
    const std::vector<uint16_t> texture(1, 0x1111);
    rig.canvas.BindTexture(texture, 1, 1);
    rig.canvas.Clear(0x0001, 0x4000);
    rig.rasterizer.Configure(static_cast<ShaderKind>(kind), true);
    rig.rasterizer.DrawPoint(MakeVertex(0, 0, 0x4000FFFF, {kOne, kOne, kOne, kOne, kOne, kOne}));
    rig.rasterizer.DrawPoint(MakeVertex(16, 0, 0x40010000, {kOne, kOne, kOne, kOne, kOne, kOne}));
    EXPECT_NE(rig.canvas.Color(0, 0), 0x0001) << kind;
    EXPECT_EQ(rig.canvas.Depth(0, 0), 0x4000) << kind;
    EXPECT_EQ(rig.canvas.Color(1, 0), 0x0001) << kind;
    EXPECT_EQ(rig.canvas.Depth(1, 0), 0x4000) << kind;
  }
}

TEST(PixelShading, StoredDepthIsTheTopHalfOfZReadUnsigned) {
  RasterRig rig(3, 1);
  rig.rasterizer.ConfigurePlainZ();
  rig.rasterizer.DrawPoint(MakeVertex(0, 0, 0x7FFFFFFF));
  rig.rasterizer.DrawPoint(MakeVertex(16, 0, 0x80000000));
  rig.rasterizer.DrawPoint(MakeVertex(32, 0, 0xFFFFFFFF));
  EXPECT_EQ(rig.canvas.Depth(0, 0), 0x7FFF);
  EXPECT_EQ(rig.canvas.Depth(1, 0), 0x8000);
  EXPECT_EQ(rig.canvas.Depth(2, 0), 0xFFFF);
}

TEST(PixelShading, VariantsWithoutDepthTestNeitherReadNorWriteDepth) {
  for (int kind = 0; kind < 8; ++kind) {
    RasterRig rig(1, 1);
    const std::vector<uint16_t> texture(1, 0x2222);
    rig.canvas.BindTexture(texture, 1, 1);
    rig.canvas.Clear(0x0001, 0);  // a depth every tested pixel would fail
    rig.rasterizer.Configure(static_cast<ShaderKind>(kind), false);
    rig.rasterizer.DrawPoint(MakeVertex(0, 0, 0xFFFFFFFF, {0, 0, kOne, kOne, kOne, 200 * kOne}));
    EXPECT_NE(rig.canvas.Color(0, 0), 0x0001) << kind;
    EXPECT_EQ(rig.canvas.Depth(0, 0), 0) << kind;
  }
}

}  // namespace

// The texel rows of a render state filled as a caller outside the front end
// fills it: pixels, width and height, the stride left at 0 (the width). A
// stride wider than the width binds a rectangle of a larger picture. The
// 4 x 4 texels sit at column 1 of a picture 6 wide, numbered by row and
// column; the square is drawn twice its size on both paths, and a point
// samples row 2.
TEST(PixelShading, AStrideOfZeroIsTheTexturesWidth) {
  std::vector<uint16_t> picture(6 * 4, 0xFFFF);
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 4; ++column)
      picture[static_cast<size_t>(row * 6 + 1 + column)] = static_cast<uint16_t>(16 * row + column);
  std::vector<uint16_t> packed;
  for (int32_t i = 0; i < 24; ++i)
    if (i % 6 >= 1 && i % 6 <= 4) packed.push_back(picture[static_cast<size_t>(i)]);
  const struct {
    const uint16_t* pixels;
    int32_t stride;
  } bindings[] = {{packed.data(), 0}, {packed.data(), 4}, {picture.data() + 1, 6}};
  for (const auto& binding : bindings) {
    for (uint8_t subdivide : {0, 1}) {
      RasterRig rig(10, 10);
      rig.canvas.state.texturePixels = binding.pixels;
      rig.canvas.state.textureWidth = 4;
      rig.canvas.state.textureHeight = 4;
      rig.canvas.state.textureStride = binding.stride;
      rig.rasterizer.Configure(ShaderKind::Tex, false);
      rig.rasterizer.subdivide = subdivide;
      auto corner = [](int32_t px, int32_t py) {
        const int32_t u = (2 * px + 1) * kOne / 16, v = (2 * py + 1) * kOne / 16;
        return swr_test::PixelVertex(px, py, 0, {u, v});
      };
      rig.rasterizer.DrawTriangle(corner(0, 0), corner(0, 8), corner(8, 8));
      rig.rasterizer.DrawTriangle(corner(0, 0), corner(8, 8), corner(8, 0));
      int32_t wrong = 0;
      for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
          wrong += rig.canvas.Color(x, y) != 16 * (3 - y / 2) + x / 2;  // v = 0: the last row
      EXPECT_EQ(wrong, 0) << "stride " << binding.stride << " subdivided " << int{subdivide};
      rig.rasterizer.DrawPoint(MakeVertex(9 * 16, 9 * 16, 0, {3 * kOne / 8, 3 * kOne / 10}));
      EXPECT_EQ(rig.canvas.Color(9, 9), 33) << "stride " << binding.stride;
      EXPECT_TRUE(rig.canvas.GuardsIntact());
    }
  }
}

// The rasterizer's arithmetic on the worked examples: every golden number
// in one table, each computed by the function that owns it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "swr/fixed_division.h"
#include "swr/span.h"
#include "swr/triangle_setup.h"
#include "tests/swr/raster_canvas.h"

namespace {

using swr::ShaderKind;
using swr_test::kOne;
using swr_test::MakeVertex;
using swr_test::RasterRig;

// Decimal text, so each golden compares as one string and a failure prints both values.
std::string N(int64_t value) { return std::to_string(value); }

// Packs quotient and remainder as "q r"; -7 / 2 gives "-4 1", the floored quotient with a
// non-negative remainder.
std::string DivModOf(int32_t n, int32_t d) {
  int32_t q = 0, r = 0;
  swr::DivMod(n, d, &q, &r);
  return N(q) + " " + N(r);
}

// The pixel a point of the kind writes with these varyings (after u and v
// for the textured kinds) over a texture of one texel.
std::string PointColour(ShaderKind kind, uint16_t texel, std::vector<int32_t> varyings) {
  // A 1 x 1 canvas and a one-texel texture, so any u and v sample that texel; on textured kinds
  // slots 0 and 1 hold u and v, so the given varyings start at slot 2 there.
  RasterRig rig(1, 1);
  const std::vector<uint16_t> texture(1, texel);
  rig.canvas.BindTexture(texture, 1, 1);
  rig.rasterizer.Configure(kind, false);
  swr::Vertex v = MakeVertex(0, 0);
  int slot = swr::HasTexture(kind) ? 2 : 0;
  for (int32_t value : varyings) v.varying[slot++] = value;
  rig.rasterizer.DrawPoint(v);
  return N(rig.canvas.Color(0, 0));
}

// "column row" of the texel a point with (u, v) samples on a texture of the
// size whose texels hold row * 256 + column.
std::string TexelAt(int32_t width, int32_t height, int32_t u, int32_t v) {
  // Texel i holds its row times 256 plus its column, so the colour's low byte is the column and
  // its high byte the row.
  std::vector<uint16_t> texture(static_cast<size_t>(width * height));
  for (int32_t i = 0; i < width * height; ++i)
    texture[static_cast<size_t>(i)] = static_cast<uint16_t>(i / width * 256 + i % width);
  RasterRig rig(1, 1);
  rig.canvas.BindTexture(texture, width, height);
  rig.rasterizer.ConfigureTex();
  rig.rasterizer.DrawPoint(MakeVertex(0, 0, 0, {u, v}));
  // Rows run against v: v 0 on a 64 x 64 texture reads row 63, and u -0.25 wraps to the fraction
  // 0.75, column 48.
  return N(rig.canvas.Color(0, 0) % 256) + " " + N(rig.canvas.Color(0, 0) / 256);
}

// The pixels a line between pixels (ax, ay) and (bx, by) draws, in order
// along the line.
std::string LinePixels(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Every pixel is offset by 8 so negative ends fit on the canvas; the end vertex sits at subpixel
  // (15, 7) of its pixel rather than at its corner.
  RasterRig rig(16, 16);
  rig.rasterizer.ConfigurePlainZ();
  // The depth counts the steps: pixel k of the line stores k.
  const int32_t n = std::max(std::abs(bx - ax), std::abs(by - ay));
  rig.rasterizer.DrawLine(
      MakeVertex((ax + 8) * 16, (ay + 8) * 16, 0),
      MakeVertex((bx + 8) * 16 + 15, (by + 8) * 16 + 7, static_cast<uint32_t>(n) << 16));
  std::string pixels;
  // Starting at k = 1 leaves out the start pixel, which stores depth 0; a line within one pixel
  // has n = 0 and lists nothing.
  for (int32_t k = 1; k <= n; ++k)
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x)
        if (rig.canvas.Depth(x, y) == k) pixels += N(x - 8) + "," + N(y - 8) + " ";
  return pixels;
}

// u along a span of `length` pixels with 1/w, its step, u / w and its step;
// a texture 65537 texels wide shows u's fraction itself.
std::string SpanU(int32_t length, int32_t invW, int32_t dInvW, int32_t q, int32_t dQ) {
  // Texel i holds i, so the colour read back is u's 16-bit fraction.
  std::vector<uint16_t> texture(65537);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint16_t>(i);
  swr_test::RasterCanvas canvas(32, 1);
  canvas.BindTexture(texture, 65537, 1);
  swr::PerspectiveGradients g{};
  swr::PerspectiveEdge left{}, right{};
  // Only the 1/w slot and the first u / w slot are set; every other value and gradient stays zero.
  left.values[swr::kInvWSlot] = invW;
  left.values[swr::kFirstQSlot] = q;
  left.gradients = &g;
  g.ddx[swr::kInvWSlot] = dInvW;
  g.ddx[swr::kFirstQSlot] = dQ;
  // The right edge's column ends the span after `length` pixels.
  right.column = length;
  // In the span of 16, the run's end at x = 16 has u / w and 1/w both 0x8000, so u is 1.0 there;
  // pixels step evenly by 65536 / 16 = 4096 between the ends rather than following u / w over 1/w.
  swr::DrawSpanTex(canvas.state, left, right, 0, 32);
  std::string u;
  for (int32_t x = 0; x < length; ++x) u += N(canvas.Color(x, 0)) + " ";
  return u;
}

std::string Edge(int32_t row) {
  swr::AffineEdge edge{};
  // Edge from (35, 21) to (16, 128) in 28.4 units; its denominator 1712 is 16 times its height of
  // 107 subpixels.
  swr::detail::SetUpEdge(&edge, MakeVertex(35, 21), MakeVertex(16, 128), 2, 6);
  const swr::AffineGradients none{};
  // From row 2 to row 3 the column moves by columnStep, 3 to 2, and the error grows by errorStep,
  // 111 + 1408 = 1519, still below 1712.
  for (int32_t r = 2; r < row; ++r) swr::detail::StepEdge<9, 0>(&edge, none);
  return N(edge.denominator) + " " + N(edge.column) + " " + N(edge.error) + " " +
         N(edge.columnStep) + " " + N(edge.errorStep);
}

std::string Gradient(int32_t f0, int32_t f1, int32_t f2) {
  // A right triangle with legs of one pixel, 16 units, along x and y.
  const swr::Vertex p0 = MakeVertex(0, 0), p1 = MakeVertex(0, 16), p2 = MakeVertex(16, 0);
  // 256 is the determinant 16 x 16 of these legs; with f rising by 1.0 towards p2 along x only,
  // ddx comes out 1.0 per pixel and ddy 0.
  const swr::detail::GradientBasis basis(p0, p1, p2, swr::FixedReciprocalPrecise(256));
  int64_t ddx = 0, ddy = 0;
  basis.Gradient(f0, f1, f2, &ddx, &ddy);
  return N(ddx) + " " + N(ddy);
}

// One golden: the label printed on failure, a lambda run only when compared, and the expected
// text.
struct Golden {
  const char* what;
  std::function<std::string()> computed;
  std::string expected;
};

TEST(GoldenNumbers, AsTheRasterizerComputesThem) {
  using swr::FixedReciprocal;
  using swr::FixedReciprocalPrecise;
  // The reciprocal of 2 * kOne is 0x8000 and approximates 2^32 / a, so kOne is 0x10000 and this is
  // 0.5.
  const int32_t half = 0x8000;
  const Golden goldens[] = {
      {"reciprocal of 0", [] { return N(FixedReciprocal(0)); }, N(0x7FFFFFFF)},
      {"precise reciprocal of 0", [] { return N(FixedReciprocalPrecise(0)); }, N(0x7FFFFFFF)},
      {"reciprocal of 1.0", [] { return N(FixedReciprocal(kOne)); }, N(kOne)},
      {"reciprocal of 2.0", [] { return N(FixedReciprocal(2 * kOne)); }, N(0x8000)},
      {"reciprocal of -1.0", [] { return N(FixedReciprocal(-kOne)); }, N(-kOne)},
      {"reciprocal of 1.5", [] { return N(FixedReciprocal(0x18000)); }, N(43690)},
      {"reciprocal of 3.0", [] { return N(FixedReciprocal(3 * kOne)); }, N(21845)},
      {"reciprocal of 10.0", [] { return N(FixedReciprocal(10 * kOne)); }, N(6553)},
      {"reciprocal of 255.0", [] { return N(FixedReciprocal(255 * kOne)); }, N(257)},
      {"reciprocal of 0xFFFF", [] { return N(FixedReciprocal(0xFFFF)); }, N(0xFFFF)},
      {"reciprocal of 0x7FFFFFFF", [] { return N(FixedReciprocal(0x7FFFFFFF)); }, N(2)},
      {"reciprocal of 1, below the seed's mantissa", [] { return N(FixedReciprocal(1)); }, N(0)},
      {"reciprocal of 100000", [] { return N(FixedReciprocal(100000)); }, N(42950)},
      {"precise reciprocal of 100000", [] { return N(FixedReciprocalPrecise(100000)); }, N(42949)},
      {"area reciprocal of D = 16", [] { return N(FixedReciprocalPrecise(16)); }, N(1 << 28)},
      {"DivMod(7, 2)", [] { return DivModOf(7, 2); }, "3 1"},
      {"DivMod(-7, 2)", [] { return DivModOf(-7, 2); }, "-4 1"},
      {"DivMod(-8, 2)", [] { return DivModOf(-8, 2); }, "-4 0"},
      {"DivMod(-1, 3)", [] { return DivModOf(-1, 3); }, "-1 2"},
      {"DivMod(-100, 7)", [] { return DivModOf(-100, 7); }, "-15 5"},
      {"DivMod(0, 5)", [] { return DivModOf(0, 5); }, "0 0"},
      {"gradient of u = 0, 0, 1.0: ddx ddy", [] { return Gradient(0, 0, kOne); }, N(kOne) + " 0"},
      {"edge (35, 21)-(16, 128) at row 2: denominator column error steps", [] { return Edge(2); },
       "1712 3 111 -1 1408"},
      {"the same edge at row 3", [] { return Edge(3); }, "1712 2 1519 -1 1408"},
      {"colour 0.5",
       [] {
         // 0x7BEF holds fields 15, 31 and 15 (red from bit 11, six green bits from bit 5, blue in
         // the low five): 0x8000 times 255, floored to 5, 6 and 5 bits.
         return PointColour(ShaderKind::Color, 0, {half, half, half});
       },
       N(0x7BEF)},
      {"light 128", [] { return PointColour(ShaderKind::Lit, 0, {128 * kOne}); }, N(0x7BEF)},
      {"white texel by colour 0.5",
       [] {
         // A white texel passes the colour through, so the result matches the untextured 0.5.
         return PointColour(ShaderKind::TexColor, 0xFFFF, {half, half, half});
       },
       N(0x7BEF)},
      {"white texel by colour 1.0 and light 255",
       [] {
         // With the textured scales 248, 252 and 248, full colour at light 255 gives (248 * 255)
         // >> 11 = 30 and (252 * 255) >> 10 = 62, hence 0xF7DE rather than 0xFFFF.
         return PointColour(ShaderKind::TexColorLit, 0xFFFF, {kOne, kOne, kOne, 255 * kOne});
       },
       N(0xF7DE)},
      {"blue texel by blue 2.0",
       [] {
         return PointColour(ShaderKind::TexColor, 0x001F, {kOne, kOne, 2 * kOne});
       },
       N(0x003E)},
      {"red texel by red 2.0",
       [] {
         return PointColour(ShaderKind::TexColor, 0xF800, {2 * kOne, kOne, kOne});
       },
       N(0xF000)},
      {"64 x 64, u 0, v 0", [] { return TexelAt(64, 64, 0, 0); }, "0 63"},
      {"64 x 64, u 0.5", [] { return TexelAt(64, 64, half, 0); }, "32 63"},
      {"64 x 64, u 1.0", [] { return TexelAt(64, 64, kOne, 0); }, "0 63"},
      {"64 x 64, u -0.25", [] { return TexelAt(64, 64, -0x4000, 0); }, "48 63"},
      {"64 x 64, u and v just below 1.0", [] { return TexelAt(64, 64, 0xFFFF, 0xFFFF); }, "63 0"},
      {"4 x 4, fractions 1/3", [] { return TexelAt(4, 4, 0x5555, 0x5555); }, "1 2"},
      {"4 x 4, fractions 1/4", [] { return TexelAt(4, 4, 0x4000, 0x4000); }, "1 2"},
      {"4 x 4, just below 1/4", [] { return TexelAt(4, 4, 0x3FFF, 0x3FFF); }, "0 3"},
      {"4 x 4, just below 1.0", [] { return TexelAt(4, 4, 0xFFFF, 0xFFFF); }, "3 0"},
      {"3 x 5, just below 2/3 and 3/5", [] { return TexelAt(3, 5, 0xAAAA, 0x9999); }, "1 2"},
      {"1 pixel wide", [] { return TexelAt(1, 4, 0xFFFF, 0); }, "0 3"},
      {"line (0, 0)-(4, 1)", [] { return LinePixels(0, 0, 4, 1); }, "1,0 2,0 3,0 4,1 "},
      {"line (0, 0)-(4, -1)", [] { return LinePixels(0, 0, 4, -1); }, "1,-1 2,-1 3,-1 4,-1 "},
      {"line (0, 0)-(3, 3)", [] { return LinePixels(0, 0, 3, 3); }, "1,1 2,2 3,3 "},
      {"line (2, 5)-(2, 1)", [] { return LinePixels(2, 5, 2, 1); }, "2,4 2,3 2,2 2,1 "},
      {"line (0, 0)-(3, 0)", [] { return LinePixels(0, 0, 3, 0); }, "1,0 2,0 3,0 "},
      {"line (3, 0)-(0, 0)", [] { return LinePixels(3, 0, 0, 0); }, "2,0 1,0 0,0 "},
      {"line (0, 0)-(5, 2)", [] { return LinePixels(0, 0, 5, 2); }, "1,0 2,0 3,1 4,1 5,2 "},
      {"line (0, 0)-(-2, -5), the minor axis floored", [] { return LinePixels(0, 0, -2, -5); },
       "-1,-1 -1,-2 -2,-3 -2,-4 -2,-5 "},
      {"line within one pixel", [] { return LinePixels(1, 1, 1, 1); }, ""},
      {"span of 16: u", [] { return SpanU(16, kOne, -0x800, 0, 0x800); },
       "0 4096 8192 12288 16384 20480 24576 28672 32768 36864 40960 45056 49152 53248 57344 "
       "61440 "},
      {"span of 3: u steps by 0xFFF", [] { return SpanU(3, kOne, 0, 0, 0x1000); }, "0 4095 8190 "},
  };
  // EXPECT rather than ASSERT, so one run reports every golden that differs.
  for (const Golden& g : goldens) EXPECT_EQ(g.computed(), g.expected) << g.what;
}

}  // namespace

// Interpolated values against a double-precision reference at each pixel's
// sample point: linear on the screen on the affine path, perspective-correct
// at the ends of every 16-pixel run on the subdivided path. What a pixel
// shows (stored depth, the texel of a texture whose texels hold their own
// column and row, each colour field) stays within one step of what the
// reference values give.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "tests/swr/coverage_probe.h"
#include "tests/swr/triangle_cases.h"

namespace {

using swr::ShaderKind;
using swr_test::RasterRig;
using swr_test::Triangle;
using swr_test::TriangleCases;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kTexture = 64;

// A value of the three vertices as a plane over the screen (28.4 units).
struct Plane {
  double a = 0, b = 0, c = 0;  // value = a * x + b * y + c

  Plane(const Triangle& t, const std::array<double, 3>& f) {
    const double x0 = t.v[0].x, y0 = t.v[0].y, x1 = t.v[1].x, y1 = t.v[1].y;
    const double x2 = t.v[2].x, y2 = t.v[2].y;
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    a = ((f[1] - f[0]) * (y2 - y0) - (f[2] - f[0]) * (y1 - y0)) / det;
    b = ((f[2] - f[0]) * (x1 - x0) - (f[1] - f[0]) * (x2 - x0)) / det;
    c = f[0] - a * x0 - b * y0;
  }
  double AtPixel(int32_t x, int32_t y) const { return a * 16.0 * x + b * 16.0 * y + c; }
};

double VertexValue(const swr::Vertex& v, int slot) {
  return slot < 0 ? static_cast<double>(v.z) : v.varying[slot];
}

// The reference of one quantity (slot -1 the depth, else a varying).
class Reference {
 public:
  Reference(const Triangle& t, int slot, bool perspective)
      : perspective_(perspective && slot >= 0),
        value_(t, Values(t, [&](const swr::Vertex& v) { return VertexValue(v, slot); })),
        overW_(
            t,
            Values(t, [&](const swr::Vertex& v) { return VertexValue(v, slot) * 65536.0 / v.w; })),
        invW_(t, Values(t, [](const swr::Vertex& v) { return 65536.0 / v.w; })) {
    const double w[3] = {65536.0 / t.v[0].w, 65536.0 / t.v[1].w, 65536.0 / t.v[2].w};
    lowInvW_ = std::min({w[0], w[1], w[2]});
    highInvW_ = std::max({w[0], w[1], w[2]});
  }

  // The value at pixel x of row y, whose covered pixels run from first to
  // end - 1: on the subdivided path exact at the ends of each run and
  // linear between them.
  double At(int32_t x, int32_t y, int32_t first, int32_t end) const {
    if (!perspective_) return value_.AtPixel(x, y);
    const int32_t start = RunStart(x, first);
    const int32_t stop = std::min(start + 16, end);
    const double a = Exact(start, y);
    if (stop - start == 1) return a;
    return a + (Exact(stop, y) - a) * (x - start) / (stop - start);
  }

  // Whether 1/w at both ends of x's run stays within the vertices' range. A
  // run of a sliver can end past the triangle, where 1/w runs off towards 0
  // and no fixed-point division keeps its precision.
  bool RunInside(int32_t x, int32_t y, int32_t first, int32_t end) const {
    if (!perspective_) return true;
    const int32_t start = RunStart(x, first);
    const int32_t stop = std::min(start + 16, end);
    for (int32_t at : {start, stop}) {
      const double invW = invW_.AtPixel(at, y);
      if (invW < lowInvW_ * 0.999 || invW > highInvW_ * 1.001) return false;
    }
    return true;
  }

 private:
  template <class F>
  static std::array<double, 3> Values(const Triangle& t, F f) {
    return {f(t.v[0]), f(t.v[1]), f(t.v[2])};
  }
  static int32_t RunStart(int32_t x, int32_t first) { return first + (x - first) / 16 * 16; }
  double Exact(int32_t x, int32_t y) const { return overW_.AtPixel(x, y) / invW_.AtPixel(x, y); }

  bool perspective_;
  Plane value_;
  Plane overW_;
  Plane invW_;
  double lowInvW_;
  double highInvW_;
};

int64_t FloorOf(double v) { return static_cast<int64_t>(std::floor(v)); }

// Column or row distance on a texture that wraps every `period` steps.
int64_t WrapDistance(int64_t a, int64_t b, int64_t period) {
  const int64_t d = std::llabs(a - b) % period;
  return std::min(d, period - d);
}

// The colour fields of a kind from reference values, by the pixel formulas
// (the texel is white).
void ReferenceFields(ShaderKind kind, const double* v, int64_t fields[3]) {
  const int first = swr::ColorSlot(kind);
  int64_t level = 255;
  if (swr::HasLight(kind))
    level = std::clamp<int64_t>(FloorOf(v[swr::LightSlot(kind)] / 65536), 0, 255);
  const int shifts[3] = {19, 18, 19};
  const int64_t widened[3] = {248, 252, 248};
  for (int c = 0; c < 3; ++c) {
    const double channel = std::max(v[first + c], 0.0);
    const double scale = swr::HasTexture(kind) ? widened[c] : 255;
    if (kind == ShaderKind::Lit) {
      fields[c] = (255 * level) >> (c == 1 ? 10 : 11);
    } else if (swr::HasLight(kind)) {
      fields[c] = (FloorOf(channel * scale / 65536) * level) >> (shifts[c] - 8);
    } else {
      fields[c] = FloorOf(channel * scale / (1 << shifts[c]));
    }
  }
}

// The values a triangle carries, within the precision of the fixed-point
// set-up: its reciprocals are good to about 2^-12 of themselves and R, a
// whole number near 2^32 / D, to D / 2^32; gradients are floored to whole
// units, and on the subdivided path 1/w (about 2^15 to 2^17) keeps that
// floor's error through the division by it. So a value may change across
// the triangle only as far as keeps its error within half of what a pixel
// shows: depth by 2^27 (2^11 stored steps), u and v by six turns, colours
// below 1.0 and light below 255 so that no field carries. On the subdivided
// path the floors bias 1/w and u / w by up to a unit a row, which the
// division turns into an error in proportion to u itself: there u and v stay
// within half a turn of 0 and w within 0.5 to 2.0.
int64_t Spread(int64_t natural, int bits, int64_t area) {
  return std::min<int64_t>(natural, (int64_t{1} << bits) / area);
}

void SetValues(TriangleCases& cases, ShaderKind kind, bool subdivided, Triangle* t) {
  const swr::Vertex& p0 = t->v[0];
  const swr::Vertex& p1 = t->v[1];
  const swr::Vertex& p2 = t->v[2];
  const int64_t area = std::max<int64_t>(1, static_cast<int64_t>(p2.y - p0.y) * (p0.x - p1.x) -
                                                static_cast<int64_t>(p0.y - p1.y) * (p2.x - p0.x));
  auto within = [&](int32_t low, int32_t high, int64_t natural, int bits) {
    const auto spread = static_cast<int32_t>(Spread(natural, bits, area));
    const int32_t base = cases.Between(low, high - spread);
    return [&cases, base, spread] { return base + cases.Between(0, spread); };
  };
  const int32_t reach = subdivided ? 0x8000 : 3 * 0x10000;
  auto z = within(0, 0x3FFFFFFE, 1 << 27, 46);
  auto u = within(-reach, reach, 2 * reach, 40);
  auto v = within(-reach, reach, 2 * reach, 40);
  std::function<int32_t()> channel[3] = {
      within(0, 0xFF00, 0xFF00, 40), within(0, 0xFF00, 0xFF00, 40), within(0, 0xFF00, 0xFF00, 40)};
  auto light = within(0, 254 * 0x10000, 254 * 0x10000, 46);
  for (swr::Vertex& vertex : t->v) {
    vertex.z = static_cast<uint32_t>(z());
    if (subdivided) vertex.w = cases.Between(0x8000, 0x20000);
    int slot = 0;
    if (swr::HasTexture(kind)) {
      vertex.varying[slot++] = u();
      vertex.varying[slot++] = v();
    }
    if (swr::HasColor(kind))
      for (auto& c : channel) vertex.varying[slot++] = c();
    if (swr::HasLight(kind)) vertex.varying[slot++] = light();
  }
}

struct Worst {
  int64_t depth = 0, texel = 0, field = 0;
  int64_t pixels = 0;               // pixels whose varyings were compared
  int64_t runsPastTheTriangle = 0;  // pixels of runs ending where 1/w runs off
};

void CheckKind(ShaderKind kind, bool subdivided, int trials, uint32_t seed, Worst* worst) {
  TriangleCases cases(seed);
  RasterRig rig(kWidth, kHeight);
  std::vector<uint16_t> coordinates(kTexture * kTexture), white(4, 0xFFFF);
  for (int32_t i = 0; i < kTexture * kTexture; ++i)
    coordinates[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
  if (kind == ShaderKind::Tex)
    rig.canvas.BindTexture(coordinates, kTexture, kTexture);
  else
    rig.canvas.BindTexture(white, 2, 2);
  swr::RasterizerSubdivAffine& r = rig.rasterizer;
  r.Configure(kind, true);
  r.subdivide = subdivided;
  const int count = swr::VaryingCount(kind);
  for (int trial = 0; trial < trials; ++trial) {
    Triangle t = cases.Shape(static_cast<int>(cases.Next() % 8));
    SetValues(cases, kind, subdivided, &t);
    rig.canvas.Clear(0, 0xFFFF);
    r.DrawTriangle(t.v[0], t.v[1], t.v[2]);

    const Reference depth(t, -1, subdivided);
    std::vector<Reference> varyings;
    for (int k = 0; k < count; ++k) varyings.emplace_back(t, k, subdivided);
    const swr_test::Region box = swr_test::BoxAround(t.v[0], t.v[1], t.v[2], kWidth, kHeight);
    const swr_test::FillRule rule(t.v[0], t.v[1], t.v[2]);
    for (int32_t y = box.y0; y < box.y1; ++y) {
      int32_t first = kWidth, end = 0;
      for (int32_t x = box.x0; x < box.x1; ++x)
        if (rule.Covers(x, y)) {
          first = std::min(first, x);
          end = x + 1;
        }
      for (int32_t x = first; x < end; ++x) {
        const double z = depth.At(x, y, first, end);
        const int64_t depthError = std::llabs(rig.canvas.Depth(x, y) - FloorOf(z / 65536));
        worst->depth = std::max(worst->depth, depthError);
        ASSERT_LE(depthError, 1) << "trial " << trial << " pixel " << x << "," << y;
        if (count > 0 && !varyings[0].RunInside(x, y, first, end)) {
          ++worst->runsPastTheTriangle;
          continue;
        }
        double v[6] = {};
        for (int k = 0; k < count; ++k)
          v[k] = varyings[static_cast<size_t>(k)].At(x, y, first, end);
        const uint16_t pixel = rig.canvas.Color(x, y);
        if (kind == ShaderKind::Tex) {
          const double fu = v[0] / 65536 - std::floor(v[0] / 65536);
          const double fv = v[1] / 65536 - std::floor(v[1] / 65536);
          const int64_t column = FloorOf(kTexture * fu);
          const int64_t row = kTexture - 1 - FloorOf(kTexture * fv);
          const int64_t texelError = std::max(WrapDistance(pixel % 64, column, kTexture),
                                              WrapDistance(pixel / 64, row, kTexture));
          worst->texel = std::max(worst->texel, texelError);
          ASSERT_LE(texelError, 1) << "trial " << trial << " pixel " << x << "," << y;
        } else {
          int64_t fields[3];
          ReferenceFields(kind, v, fields);
          const int64_t shown[3] = {pixel >> 11, (pixel >> 5) & 63, pixel & 31};
          for (int c = 0; c < 3; ++c) {
            const int64_t fieldError = std::llabs(shown[c] - fields[c]);
            worst->field = std::max(worst->field, fieldError);
            ASSERT_LE(fieldError, 1)
                << "trial " << trial << " field " << c << " pixel " << x << "," << y;
          }
        }
        ++worst->pixels;
      }
    }
  }
}

TEST(DoubleReference, ValuesStayWithinOneStepOfTheReference) {
  for (bool subdivided : {false, true}) {
    Worst worst;
    uint32_t seed = 500;
    for (ShaderKind kind : {ShaderKind::Tex, ShaderKind::Lit, ShaderKind::Color,
                            ShaderKind::ColorLit, ShaderKind::TexColor, ShaderKind::TexColorLit})
      CheckKind(kind, subdivided, 60, seed++, &worst);
    std::printf(
        "%s path, %lld pixels (%lld more on runs past a sliver), worst error: stored "
        "depth %lld, texel %lld, colour field %lld\n",
        subdivided ? "subdivided" : "affine", static_cast<long long>(worst.pixels),
        static_cast<long long>(worst.runsPastTheTriangle), static_cast<long long>(worst.depth),
        static_cast<long long>(worst.texel), static_cast<long long>(worst.field));
  }
}

}  // namespace

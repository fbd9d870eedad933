// Points and lines of every kind and depth mode.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "swr/pixel_shader.h"
#include "swr/rasterizer.h"
#include "swr/unrolled.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

using detail::kValueCount;
using detail::PixelTarget;
using detail::ShadePixel;

// The values a pixel is shaded with: z first when depth-tested, then the
// kind's varyings.
template <ShaderKind K, bool Z>
struct PixelValues {
  static constexpr int kCount = kValueCount<K, Z>;
  // The array keeps one slot when kCount is 0, since a zero-length array is not allowed.
  uint32_t value[kCount > 0 ? kCount : 1] = {};

  explicit PixelValues(const Vertex& v) {
    detail::Unrolled<kCount>([&](auto i) {
      // Slot 0 takes z only in depth-tested variants; the other slots take the varyings in order,
      // as unsigned bits so differences wrap.
      if constexpr (Z && decltype(i)::value == 0)
        value[i] = v.z;
      else
        value[i] = static_cast<uint32_t>(v.varying[i - (Z ? 1 : 0)]);
    });
  }
};

// Clip bounds are half-open. The row-skip test adds with wrapping; a rowMask of 0 accepts every
// row, and a mask of 1 with offset 0 keeps only even rows.
bool Accepts(const RasterizerTemplateShaderBase& r, int32_t x, int32_t y) {
  return x >= r.clipX0 && x < r.clipX1 && y >= r.clipY0 && y < r.clipY1 &&
         (WrapAdd(y, r.rowOffset) & r.rowMask) == 0;
}

// Rounds toward minus infinity for d > 0: FloorDiv(-7, 2) divides to -3 with remainder -1, so it
// gives -4.
int64_t FloorDiv(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d < 0) ? q - 1 : q;
}

// One quantity of a line stepped by an exact quotient and remainder: after
// k steps it is start + floor(k * delta / n), its error (k * delta) mod n.
struct LineTerm {
  uint32_t value = 0;
  uint32_t quotient = 0;
  int32_t remainder = 0;
  int32_t error = 0;

  // Places the term at step k directly, so steps clipped away are never walked. With delta 7, n 3
  // and k 2: quotient 2, remainder 1, value start + 4, error 2.
  void Start(uint32_t start, int32_t delta, int32_t n, int32_t k) {
    const int64_t q = FloorDiv(delta, n);
    quotient = static_cast<uint32_t>(q);
    remainder = static_cast<int32_t>(delta - q * n);
    const int64_t kDelta = static_cast<int64_t>(k) * delta;
    const int64_t kq = FloorDiv(kDelta, n);
    value = start + static_cast<uint32_t>(kq);
    error = static_cast<int32_t>(kDelta - kq * n);
  }

  // Adds the floor quotient and carries one when the error reaches n. From the state above, error
  // 2 + 1 = 3 carries, giving start + 7, which is floor(3 * 7 / 3).
  SWR_INLINE void Step(int32_t n) {
    value += quotient;
    error += remainder;
    if (error >= n) {
      value += 1;
      error -= n;
    }
  }
};

}  // namespace

template <ShaderKind K, bool Z>
void RasterizerTemplateShaderBase::DrawPointOf(const Vertex& a) {
  // The arithmetic shift drops the 28.4 fraction and rounds negative coordinates down, so a point
  // left of or above the buffer fails the clip test.
  const int32_t x = a.x >> 4;
  const int32_t y = a.y >> 4;
  if (!Accepts(*this, x, y)) return;
  const PixelTarget target(*state_, HasTexture(K));
  const PixelValues<K, Z> values(a);
  ShadePixel<K, Z>(target, target.Index(x, y), values.value);
}

// Pixel k of n (1 to n) lies at major coordinate start + s * k; only the
// steps whose major coordinate falls inside the clip rectangle are walked,
// each term started at that step by its closed form.
template <ShaderKind K, bool Z>
void RasterizerTemplateShaderBase::DrawLineOf(const Vertex& a, const Vertex& b) {
  constexpr int kCount = kValueCount<K, Z>;
  const int32_t x0 = a.x >> 4;
  const int32_t y0 = a.y >> 4;
  const int32_t dx = (b.x >> 4) - x0;
  const int32_t dy = (b.y >> 4) - y0;
  // With both ends on one pixel there is no step, so nothing is drawn.
  if (dx == 0 && dy == 0) return;
  const bool xMajor = std::abs(dx) > std::abs(dy);
  const int32_t majorStart = xMajor ? x0 : y0;
  const int32_t majorDelta = xMajor ? dx : dy;
  const int32_t n = std::abs(majorDelta);
  const int32_t sign = majorDelta > 0 ? 1 : -1;
  const int64_t low = xMajor ? clipX0 : clipY0;
  const int64_t high = static_cast<int64_t>(xMajor ? clipX1 : clipY1) - 1;
  // These bounds select the steps k with low <= majorStart + sign * k <= high, using 64-bit values
  // so the subtraction cannot overflow. With majorStart 5, dx 10 and clip columns 0 to 8, reachLow
  // is -5 and reachHigh 2, so only k 1 and 2 (columns 6 and 7) are walked.
  const int64_t reachLow = sign > 0 ? low - majorStart : majorStart - high;
  const int64_t reachHigh = sign > 0 ? high - majorStart : majorStart - low;
  const auto first = static_cast<int32_t>(std::max<int64_t>(1, reachLow));
  const auto last = static_cast<int32_t>(std::min<int64_t>(n, reachHigh));
  if (first > last) return;

  const PixelTarget target(*state_, HasTexture(K));
  const PixelValues<K, Z> start(a);
  const PixelValues<K, Z> end(b);
  LineTerm minor;
  // The minor coordinate is stepped like any value, by dy or dx over n; since that delta is at
  // most n in size, it moves by at most one pixel a step.
  minor.Start(static_cast<uint32_t>(xMajor ? y0 : x0), xMajor ? dy : dx, n, first);
  LineTerm terms[kCount > 0 ? kCount : 1];
  detail::Unrolled<kCount>([&](auto i) {
    const auto delta = static_cast<int32_t>(end.value[i] - start.value[i]);
    terms[i].Start(start.value[i], delta, n, first);
  });

  int32_t major = majorStart + sign * first;
  for (int32_t k = first; k <= last; ++k) {
    const auto m = static_cast<int32_t>(minor.value);
    const int32_t x = xMajor ? major : m;
    const int32_t y = xMajor ? m : major;
    // Only the major axis was clipped in advance; the minor coordinate and the row skip are still
    // tested per pixel.
    if (Accepts(*this, x, y)) {
      uint32_t values[kCount > 0 ? kCount : 1];
      detail::Unrolled<kCount>([&](auto i) { values[i] = terms[i].value; });
      ShadePixel<K, Z>(target, target.Index(x, y), values);
    }
    // Every term steps even when the pixel was rejected, keeping each value tied to step k.
    major += sign;
    minor.Step(n);
    detail::Unrolled<kCount>([&](auto i) { terms[i].Step(n); });
  }
}

// Non-template members wrap each instantiation, so the variant table in rasterizer.cpp can take
// their addresses under fixed names.
#define SWR_POINT_AND_LINE(Name, Kind, Depth)                                           \
  void RasterizerTemplateShaderBase::DrawPoint##Name(const Vertex& a) {                 \
    DrawPointOf<ShaderKind::Kind, Depth>(a);                                            \
  }                                                                                     \
  void RasterizerTemplateShaderBase::DrawLine##Name(const Vertex& a, const Vertex& b) { \
    DrawLineOf<ShaderKind::Kind, Depth>(a, b);                                          \
  }

SWR_POINT_AND_LINE(Plain, Plain, false)
SWR_POINT_AND_LINE(PlainZ, Plain, true)
SWR_POINT_AND_LINE(Lit, Lit, false)
SWR_POINT_AND_LINE(LitZ, Lit, true)
SWR_POINT_AND_LINE(Color, Color, false)
SWR_POINT_AND_LINE(ColorZ, Color, true)
SWR_POINT_AND_LINE(ColorLit, ColorLit, false)
SWR_POINT_AND_LINE(ColorLitZ, ColorLit, true)
SWR_POINT_AND_LINE(Tex, Tex, false)
SWR_POINT_AND_LINE(TexZ, Tex, true)
SWR_POINT_AND_LINE(TexLit, TexLit, false)
SWR_POINT_AND_LINE(TexLitZ, TexLit, true)
SWR_POINT_AND_LINE(TexColor, TexColor, false)
SWR_POINT_AND_LINE(TexColorZ, TexColor, true)
SWR_POINT_AND_LINE(TexColorLit, TexColorLit, false)
SWR_POINT_AND_LINE(TexColorLitZ, TexColorLit, true)

#undef SWR_POINT_AND_LINE

}  // namespace swr

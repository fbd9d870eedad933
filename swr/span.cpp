#include "swr/span.h"

#include <algorithm>
#include <cstdint>

#include "swr/fixed_division.h"
#include "swr/pixel_shader.h"
#include "swr/unrolled.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

using namespace detail;

// The row's working values at the first pixel of the run being drawn:
// 1/w, z and each varying over w, all advanced exactly from run to run.
template <int N>
struct RunStart {
  int32_t invW;
  int32_t z;
  int32_t q[N > 0 ? N : 1];
};

// One run of `length` pixels (16, or 1 to 15 for the last): each varying
// runs from its exact value at the run's first pixel, (q * w) >> 16, towards
// its exact value at the first pixel after the run. `divide(delta)` turns
// the change over the run into the step per pixel.
template <ShaderKind K, bool Z, class Divide>
SWR_INLINE void DrawRun(const PixelTarget& target, const PerspectiveGradients& g,
                        const RunStart<VaryingCount(K)>& run, ptrdiff_t index, int32_t length,
                        int32_t zStep, Divide divide) {
  constexpr int kVaryings = VaryingCount(K);
  constexpr int kCount = kValueCount<K, Z>;
  constexpr int kFirstVarying = Z ? 1 : 0;
  uint32_t values[kCount > 0 ? kCount : 1];
  uint32_t steps[kCount > 0 ? kCount : 1];
  if constexpr (Z) {
    values[0] = static_cast<uint32_t>(run.z);
    steps[0] = static_cast<uint32_t>(zStep);
  }
  if constexpr (kVaryings > 0) {
    const int32_t w0 = FixedReciprocal(run.invW);
    const int32_t w1 = FixedReciprocal(WrapAdd(run.invW, WrapMul(length, g.ddx[kInvWSlot])));
    Unrolled<kVaryings>([&](auto k) {
      const int32_t dq = g.ddx[kFirstQSlot + k];
      const int32_t a = MulShift(run.q[k], w0, 16);
      const int32_t b = MulShift(WrapAdd(run.q[k], WrapMul(length, dq)), w1, 16);
      values[kFirstVarying + k] = static_cast<uint32_t>(a);
      steps[kFirstVarying + k] = static_cast<uint32_t>(divide(WrapSub(b, a)));
    });
  }
  ShadeRow<K, Z>(target, index, length, values, steps);
}

template <ShaderKind K, bool Z>
void DrawSpanOf(const RenderState& state, const PerspectiveEdge& left, const PerspectiveEdge& right,
                int32_t clipX0, int32_t clipX1) {
  constexpr int kVaryings = VaryingCount(K);
  int32_t xs = std::max(left.column, clipX0);
  const int32_t xe = std::min(right.column, clipX1);
  if (xe <= xs) return;
  const PixelTarget target(state, HasTexture(K));
  ptrdiff_t index = target.Index(xs, left.row);
  if constexpr (!Z && kVaryings == 0) {
    std::fill(target.color + index, target.color + index + (xe - xs), uint16_t{0xFFFF});
    return;
  } else {
    const PerspectiveGradients& g = *left.gradients;
    // Only the slots of the kind and depth mode hold values.
    RunStart<kVaryings> run{};
    if constexpr (kVaryings > 0) run.invW = left.values[kInvWSlot];
    if constexpr (Z) run.z = left.values[kDepthSlot];
    Unrolled<kVaryings>([&](auto k) { run.q[k] = left.values[kFirstQSlot + k]; });
    // Advances the run start by `columns` columns, exactly.
    auto advance = [&](int32_t columns) {
      if constexpr (kVaryings > 0) run.invW = WrapAdd(run.invW, WrapMul(columns, g.ddx[kInvWSlot]));
      if constexpr (Z) run.z = WrapAdd(run.z, WrapMul(columns, g.ddx[kDepthSlot]));
      Unrolled<kVaryings>(
          [&](auto k) { run.q[k] = WrapAdd(run.q[k], WrapMul(columns, g.ddx[kFirstQSlot + k])); });
    };
    if (left.column < clipX0) advance(clipX0 - left.column);

    // Full runs of 16: 16 * dZ / 16 is dZ itself.
    for (; xe - xs >= 16; xs += 16, index += 16) {
      DrawRun<K, Z>(target, g, run, index, 16, Z ? g.ddx[kDepthSlot] : 0,
                    [](int32_t delta) { return delta / 16; });
      advance(16);
    }
    const int32_t n = xe - xs;
    if (n <= 0) return;
    // The last run divides by n through the reciprocal of n; the depth
    // product is taken in 64 bits, so it cannot wrap before the division.
    const int32_t reciprocal = FixedReciprocal(n << 16);
    const int32_t zStep =
        Z ? static_cast<int32_t>(static_cast<int64_t>(n) * g.ddx[kDepthSlot] * reciprocal >> 16)
          : 0;
    DrawRun<K, Z>(target, g, run, index, n, zStep,
                  [reciprocal](int32_t delta) { return MulShift(delta, reciprocal, 16); });
  }
}

}  // namespace

#define SWR_SPAN(Name, Kind, Depth)                                                   \
  void DrawSpan##Name(const RenderState& state, const PerspectiveEdge& left,          \
                      const PerspectiveEdge& right, int32_t clipX0, int32_t clipX1) { \
    DrawSpanOf<ShaderKind::Kind, Depth>(state, left, right, clipX0, clipX1);          \
  }

SWR_SPAN(Plain, Plain, false)
SWR_SPAN(PlainZ, Plain, true)
SWR_SPAN(Lit, Lit, false)
SWR_SPAN(LitZ, Lit, true)
SWR_SPAN(Color, Color, false)
SWR_SPAN(ColorZ, Color, true)
SWR_SPAN(ColorLit, ColorLit, false)
SWR_SPAN(ColorLitZ, ColorLit, true)
SWR_SPAN(Tex, Tex, false)
SWR_SPAN(TexZ, Tex, true)
SWR_SPAN(TexLit, TexLit, false)
SWR_SPAN(TexLitZ, TexLit, true)
SWR_SPAN(TexColor, TexColor, false)
SWR_SPAN(TexColorZ, TexColor, true)
SWR_SPAN(TexColorLit, TexColorLit, false)
SWR_SPAN(TexColorLitZ, TexColorLit, true)

#undef SWR_SPAN

}  // namespace swr

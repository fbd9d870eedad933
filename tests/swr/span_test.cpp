// The spans of the subdivided path, called directly with rows built by hand.

#include "swr/span.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "swr/fixed_division.h"
#include "swr/wrap_arithmetic.h"
#include "tests/swr/raster_canvas.h"

namespace {

using swr_test::kOne;
using swr_test::RasterCanvas;

// A texture 65537 texels wide: the column a texel fetch takes is u's
// fraction itself, and the texel holds it.
const std::vector<uint16_t>& FractionTexture() {
  static const std::vector<uint16_t> texture = [] {
    std::vector<uint16_t> t(65537);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint16_t>(i);
    return t;
  }();
  return texture;
}

struct Row {
  swr::PerspectiveGradients gradients{};
  swr::PerspectiveEdge left{};
  swr::PerspectiveEdge right{};

  // A row from column `from` up to `to` on row 0 with 1/w, z and u over w.
  Row(int32_t from, int32_t to, int32_t invW, int32_t dInvW, int32_t q, int32_t dQ, uint32_t z = 0,
      int32_t dZ = 0) {
    left.column = from;
    left.row = 0;
    left.values[swr::kInvWSlot] = invW;
    left.values[swr::kDepthSlot] = static_cast<int32_t>(z);
    left.values[swr::kFirstQSlot] = q;
    left.gradients = &gradients;
    gradients.ddx[swr::kInvWSlot] = dInvW;
    gradients.ddx[swr::kDepthSlot] = dZ;
    gradients.ddx[swr::kFirstQSlot] = dQ;
    right.column = to;
  }
};

struct SpanRig {
  RasterCanvas canvas{80, 1};
  SpanRig() { canvas.BindTexture(FractionTexture(), 65537, 1); }
  std::vector<int32_t> U(int32_t count) const {
    std::vector<int32_t> u;
    for (int32_t x = 0; x < count; ++x) u.push_back(canvas.Color(x, 0));
    return u;
  }
};

TEST(Span, EveryRunStartsFromTheExactValueOfItsOwnColumn) {
  SpanRig rig;
  const int32_t invW = 0xC000, dInvW = 0x123, q = 0x1800, dQ = 0x2F1;
  const Row row(3, 3 + 40, invW, dInvW, q, dQ);
  swr::DrawSpanTex(rig.canvas.state, row.left, row.right, 0, 80);
  // Runs start at columns 3, 19 and 35 (the last one of 8 pixels).
  for (int32_t k : {0, 16, 32}) {
    const int32_t w = swr::FixedReciprocal(invW + k * dInvW);
    EXPECT_EQ(rig.canvas.Color(3 + k, 0), swr::MulShift(q + k * dQ, w, 16) & 0xFFFF) << k;
  }
  // Seventeen pixels: one full run and a run of one, which gets its exact value.
  SpanRig seventeen;
  const Row longer(0, 17, kOne, 0, 0, 0x100);
  swr::DrawSpanTex(seventeen.canvas.state, longer.left, longer.right, 0, 80);
  EXPECT_EQ(seventeen.canvas.Color(15, 0), 15 * 0x100);
  EXPECT_EQ(seventeen.canvas.Color(16, 0), 16 * 0x100);
  EXPECT_EQ(seventeen.canvas.Color(17, 0), 0);
}

TEST(Span, ARowStartingLeftOfTheClipStartsItsRunsAtTheClip) {
  const int32_t invW = 0xC000, dInvW = -0x91, q = 0x800, dQ = 0x351;
  SpanRig clipped, unclipped;
  const Row left(-5, 30, invW, dInvW, q, dQ);
  swr::DrawSpanTex(clipped.canvas.state, left.left, left.right, 0, 80);
  // The same row begun at column 0 with its values five columns on.
  const Row atClip(0, 30, invW + 5 * dInvW, dInvW, q + 5 * dQ, dQ);
  swr::DrawSpanTex(unclipped.canvas.state, atClip.left, atClip.right, 0, 80);
  EXPECT_EQ(clipped.U(32), unclipped.U(32));
  EXPECT_NE(clipped.canvas.Color(0, 0), 0);
}

TEST(Span, NothingAtOrRightOfTheRightEdgeOrTheClipAndNothingForEmptyRows) {
  struct Case {
    int32_t from, to, clipX0, clipX1;
    int32_t firstWritten, lastWritten;  // -1: none
  };
  const Case cases[] = {
      {10, 10, 0, 80, -1, -1}, {12, 10, 0, 80, -1, -1}, {0, 10, 10, 80, -1, -1},
      {0, 10, 0, 0, -1, -1},   {5, 60, 0, 40, 5, 39},   {5, 60, 20, 80, 20, 59},
  };
  for (const Case& c : cases) {
    for (int variant = 0; variant < 16; ++variant) {
      RasterCanvas canvas(80, 1);
      const std::vector<uint16_t> texture(4, 0x1357);
      canvas.BindTexture(texture, 2, 2);
      canvas.Clear(0, 0xFFFF);
      Row row(c.from, c.to, kOne, 0, kOne, 0);
      for (int s = swr::kFirstQSlot; s < 10; ++s) row.left.values[s] = kOne * 100;
      swr::kSpanFunctions[variant](canvas.state, row.left, row.right, c.clipX0, c.clipX1);
      for (int32_t x = 0; x < 80; ++x) {
        const bool inside = c.firstWritten >= 0 && x >= c.firstWritten && x <= c.lastWritten;
        EXPECT_EQ(canvas.Color(x, 0) != 0, inside)
            << swr_test::VariantName(variant) << " column " << x << " row " << c.from << ".."
            << c.to << " clip " << c.clipX0 << ".." << c.clipX1;
      }
      EXPECT_TRUE(canvas.GuardsIntact());
    }
  }
}

TEST(Span, DepthPassesOnEqualAndAKeyedTexelStillStoresItsDepth) {
  RasterCanvas canvas(8, 1);
  std::vector<uint16_t> texture = {0x1111, 0xF810, 0x3333};  // three texels wide
  canvas.BindTexture(texture, 3, 1);
  canvas.state.colorKeyEnabled = 1;
  canvas.Clear(0x0001, 0x0100);
  canvas.SetDepth(3, 0, 0x00FF);  // nearer than the span there
  // u = 0x2000 * k samples columns (3 * u) >> 16 = 0, 0, 0, 1, 1, 1: the key
  // from column 3 on.
  const Row row(0, 6, kOne, 0, 0, 0x2000, 0x01000000, 0);
  swr::DrawSpanTexZ(canvas.state, row.left, row.right, 0, 8);
  const uint16_t colors[6] = {0x1111, 0x1111, 0x1111, 0x0001, 0x0001, 0x0001};
  const uint16_t depths[6] = {0x0100, 0x0100, 0x0100, 0x00FF, 0x0100, 0x0100};
  for (int32_t x = 0; x < 6; ++x) {
    EXPECT_EQ(canvas.Color(x, 0), colors[x]) << x;
    EXPECT_EQ(canvas.Depth(x, 0), depths[x]) << x;
  }
}

// Sixteen times a depth step of 2^27 passes 32 bits: a full run still steps
// by exactly the step, and the last run by close to it.
TEST(Span, SteepDepthStepsByItsGradient) {
  for (int32_t length : {16, 15, 31}) {
    RasterCanvas canvas(40, 1);
    const Row row(0, length, kOne, 0, 0, 0, 0, 0x08000000);
    swr::DrawSpanPlainZ(canvas.state, row.left, row.right, 0, 40);
    for (int32_t x = 0; x < length; ++x)
      EXPECT_NEAR(canvas.Depth(x, 0), x * 0x800, length >= 16 && x < 16 ? 0 : 1)
          << length << " column " << x;
  }
}

}  // namespace

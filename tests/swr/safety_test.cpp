// Any input stays inside the clip rectangle: vertices far off the screen,
// depth and varyings over their whole range, every variant and primitive.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/swr/raster_canvas.h"

namespace {

using swr_test::RasterRig;

// The canvas is 64 x 48 pixels, while the clip rectangles asked for below start from -8 to 71 in x
// and -6 to 53 in y, with widths from -10 to 79 and heights from -10 to 59. So many of them reach
// past the canvas or have no area.
constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
// Both colour and depth are filled with this value before each draw. Any pixel outside the clip
// that no longer holds it counts as written.
constexpr uint16_t kUntouched = 0x3434;

class Inputs {
 public:
  explicit Inputs(uint32_t seed) : random_(seed) {}
  uint32_t Next() { return static_cast<uint32_t>(random_()); }

  // Coordinates at every scale up to +-2^20 (28.4), now and then anywhere
  // in 32 bits.
  int32_t Coordinate(int32_t scaleBits) {
    // One coordinate in sixteen is a raw 32-bit value, far beyond the chosen scale.
    if (Next() % 16 == 0) return static_cast<int32_t>(Next());
    const int32_t span = 1 << scaleBits;
    // The result lies in [512 - span/2, 512 + 3*span/2), around pixel 32 at 28.4. Example:
    // scaleBits 4 gives span 16, so 0..31 - 8 + 512 = 504..535.
    return static_cast<int32_t>(Next() % static_cast<uint32_t>(2 * span)) - span / 2 + 32 * 16;
  }

  swr::Vertex Vertex(int32_t scaleBits) {
    swr::Vertex v;
    v.x = Coordinate(scaleBits);
    v.y = Coordinate(scaleBits);
    v.z = Next();
    // One vertex in four gets w from 0 to 15, zero included; the others get any 32-bit value,
    // negatives included.
    const bool smallW = Next() % 4 == 0;
    v.w = static_cast<int32_t>(smallW ? Next() % 16 : Next());
    for (int32_t& value : v.varying) value = static_cast<int32_t>(Next());
    return v;
  }

 private:
  std::mt19937 random_;
};

// Whether every pixel outside the clip rectangle is as it was.
bool OutsideClipUntouched(const RasterRig& rig) {
  // The check uses the clip fields as the rasterizer stored them after SetClipRect, as half-open
  // ranges, not the values the test asked for.
  const swr::RasterizerSubdivAffine& r = rig.rasterizer;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      if (x >= r.clipX0 && x < r.clipX1 && y >= r.clipY0 && y < r.clipY1) continue;
      if (rig.canvas.Color(x, y) != kUntouched || rig.canvas.Depth(x, y) != kUntouched)
        return false;
    }
  // All pixels outside the clip matched, so the result now rests on the canvas's GuardsIntact
  // check.
  return rig.canvas.GuardsIntact();
}

TEST(Safety, NothingIsWrittenOutsideTheClipRectangleWhateverTheInput) {
  // The fixed seed makes every trial repeatable from the trial number in a failure message.
  Inputs inputs(31337);
  RasterRig rig(kWidth, kHeight);
  std::vector<uint16_t> texture(7 * 5);
  for (uint16_t& texel : texture) texel = static_cast<uint16_t>(inputs.Next());
  rig.canvas.BindTexture(texture, 7, 5);
  swr::RasterizerSubdivAffine& r = rig.rasterizer;
  int drawnTriangles = 0;
  for (int trial = 0; trial < 6000; ++trial) {
    // The variant cycles through all 16 each trial, and subdivide flips every 16 trials, so each
    // variant runs on both paths.
    const int variant = trial % 16;
    swr_test::ConfigureVariant(r, variant);
    r.subdivide = (trial / 16) % 2;
    // Half the time the minimum area is 0; otherwise it is any 32-bit value.
    r.subdivideMinArea = static_cast<int32_t>(inputs.Next() % 2 == 0 ? 0 : inputs.Next());
    const int32_t clipX = static_cast<int32_t>(inputs.Next() % 80) - 8;
    const int32_t clipY = static_cast<int32_t>(inputs.Next() % 60) - 6;
    const int32_t clipW = static_cast<int32_t>(inputs.Next() % 90) - 10;
    const int32_t clipH = static_cast<int32_t>(inputs.Next() % 70) - 10;
    r.SetClipRect(clipX, clipY, clipW, clipH);
    r.rowMask = inputs.Next() % 4 == 0 ? static_cast<int32_t>(inputs.Next()) : 0;
    r.rowOffset = static_cast<int32_t>(inputs.Next());
    // The key is taken from the texture itself, so keyed texels really occur.
    rig.canvas.state.colorKey = texture[inputs.Next() % texture.size()];
    rig.canvas.state.colorKeyEnabled = static_cast<uint8_t>(inputs.Next() % 2);
    // The scale runs from 4 to 20 bits.
    const auto scale = static_cast<int32_t>(4 + inputs.Next() % 17);  // up to 2^20
    const swr::Vertex a = inputs.Vertex(scale), b = inputs.Vertex(scale), c = inputs.Vertex(scale);
    rig.canvas.Clear(kUntouched, kUntouched);
    // The primitive changes every 32 trials: triangles, then lines, then points, then again.
    switch (trial / 32 % 3) {
      case 0:
        r.DrawTriangle(a, b, c);
        r.DrawTriangle(a, c, b);  // one of the two windings is drawn
        // A changed colour at the clip rectangle's first pixel counts as a drawn triangle.
        drawnTriangles += rig.canvas.Color(r.clipX0, r.clipY0) != kUntouched;
        break;
      case 1:
        r.DrawLine(a, b);
        break;
      default:
        r.DrawPoint(a);
        break;
    }
    ASSERT_TRUE(OutsideClipUntouched(rig))
        << "trial " << trial << " " << swr_test::VariantName(variant) << " vertices " << a.x << ","
        << a.y << " " << b.x << "," << b.y << " " << c.x << "," << c.y;
  }
  EXPECT_GT(drawnTriangles, 50);  // the inputs reach the buffers, not only the rejections
}

}  // namespace

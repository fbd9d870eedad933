#include "desktop/image/drawn_area.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose pixel (x, y) shows when solid(x, y).
template <typename Solid>
void Paint(RgbaImage& image, int32_t w, int32_t h, Solid solid) {
  ASSERT_TRUE(SizeImage(image, w, h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.PixelAt(x, y)[3] = solid(x, y) ? 1 : 0;
}

std::vector<ImageRect> RectsOf(const DrawnArea& area, const ImageRect& region) {
  std::vector<ImageRect> rects;
  ForEachDrawnRect(area, region, [&](const ImageRect& r) { rects.push_back(r); });
  return rects;
}

// How often each pixel of the picture is covered by the rectangles.
std::vector<int> Coverage(const std::vector<ImageRect>& rects, int32_t w, int32_t h) {
  std::vector<int> covered(static_cast<size_t>(w * h), 0);
  for (const ImageRect& r : rects)
    for (int32_t y = r.y; y < r.y + r.h; ++y)
      for (int32_t x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<size_t>(y * w + x)];
  return covered;
}

TEST(DrawnArea, AnOpaquePictureIsOneRectangleAndAClearOneNone) {
  RgbaImage image;
  DrawnArea area;
  Paint(image, 37, 29, [](int32_t, int32_t) { return true; });
  ASSERT_TRUE(FindDrawnArea(image, 37, 29, area));
  EXPECT_EQ(area.columns, 5);
  EXPECT_EQ(area.rows, 4);
  const std::vector<ImageRect> rects = RectsOf(area, {0, 0, 37, 29});
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w, 37);
  EXPECT_EQ(rects[0].h, 29);
  Paint(image, 37, 29, [](int32_t, int32_t) { return false; });
  ASSERT_TRUE(FindDrawnArea(image, 37, 29, area));
  EXPECT_TRUE(RectsOf(area, {0, 0, 37, 29}).empty());
  EmptyDrawnArea(area);
  EXPECT_EQ(area.cells, nullptr);
}

// Every pixel that shows inside the region is covered exactly once, no
// rectangle leaves the region, and clear cells are left out.
TEST(DrawnArea, RectanglesCoverEveryShowingPixelOnceInsideTheRegion) {
  RgbaImage image;
  DrawnArea area;
  const int32_t w = 150;
  const int32_t h = 61;
  // Scattered dots, more than eight runs a row on some rows, clear bands.
  auto solid = [](int32_t x, int32_t y) {
    return (y < 20 && x % 17 == 3) || (y >= 30 && y < 45 && (x * 7 + y * 3) % 23 == 0) ||
           (y >= 52 && x > 100);
  };
  Paint(image, w, h, solid);
  ASSERT_TRUE(FindDrawnArea(image, w, h, area));
  for (const ImageRect region : {ImageRect{0, 0, w, h}, ImageRect{13, 5, 50, 48},
                                 ImageRect{96, 40, 54, 21}, ImageRect{-5, -5, 20, 400}}) {
    const std::vector<ImageRect> rects = RectsOf(area, region);
    const std::vector<int> covered = Coverage(rects, w, h);
    int wrong = 0;
    int clearDrawn = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int c = covered[static_cast<size_t>(y * w + x)];
        const bool inside = x >= region.x && x < region.x + region.w && y >= region.y &&
                            y < region.y + region.h;
        wrong += c > 1 || (!inside && c != 0) || (inside && solid(x, y) && c != 1);
        if (x < 96 && y >= 48 && y < 56) clearDrawn += c;  // cells with nothing to show
      }
    }
    EXPECT_EQ(wrong, 0) << region.x << "," << region.y;
    EXPECT_EQ(clearDrawn, 0) << region.x << "," << region.y;
  }
}

}  // namespace

// The blend level, the three writers' RGB565 arithmetic, lines and
// rectangles of the screen device.
#include <random>

#include "tests/handheld_graphics/graphics_fixture.h"

namespace {

// One pixel by the writers' rule, field by field from the channels.
uint16_t Reference(uint16_t d, uint16_t c, int32_t level) {
  const uint32_t masks[] = {0xF800, 0x07E0, 0x001F};
  uint32_t out = 0;
  for (uint32_t f : masks) {
    const uint32_t cf = c & f;
    const uint32_t df = d & f;
    if (level < 0) {
      const uint32_t a = static_cast<uint32_t>(-level);
      out |= ((cf * a >> 8) + (df * (256 - a) >> 8)) & f;
    } else {
      const uint32_t t = df + (cf * static_cast<uint32_t>(level) >> 8);
      out |= t > f ? f : t & f;
    }
  }
  return static_cast<uint16_t>(out);
}

using PixelWritersTest = GraphicsTest;

TEST_F(PixelWritersTest, TheLevelIsClampedAndPicksTheWriter) {
  const struct {
    int16_t level;
    int32_t stored;
    PixelWriter writer;
  } cases[] = {{300, 255, AddPixel}, {-300, -255, MixPixel}, {0, 0, StorePixel},
               {-256, -255, MixPixel}, {1, 1, AddPixel},    {-1, -1, MixPixel}};
  for (const auto& c : cases) {
    SetBlendLevel(D(), c.level);
    EXPECT_EQ(D().blendLevel, c.stored) << c.level;
    EXPECT_EQ(D().pixelWriter, c.writer) << c.level;
  }
}

TEST_F(PixelWritersTest, TheWritersKnownValues) {
  const struct {
    int16_t level;
    uint16_t destination, colour, result;
  } cases[] = {{-128, 0x0000, 0xFFFF, 0x7BEF}, {-128, 0x001F, 0xF800, 0x780F},
               {-255, 0x0000, 0xFFFF, 0xF7DE}, {255, 0x0000, 0xFFFF, 0xF7DE},
               {255, 0x0841, 0xFFFF, 0xFFFF},  {0, 0x1234, 0xABCD, 0xABCD}};
  for (const auto& c : cases) {
    SetBlendLevel(D(), c.level);
    uint16_t pixel = c.destination;
    D().pixelWriter(&pixel, c.colour);
    EXPECT_EQ(pixel, c.result) << c.level << " " << c.colour << " over " << c.destination;
  }
}

TEST_F(PixelWritersTest, EveryLevelFollowsTheOnePixelRule) {
  std::mt19937 random(18);
  std::uniform_int_distribution<int32_t> pixel(0, 0xFFFF);
  for (int32_t level = -255; level <= 255; ++level) {
    if (level == 0) continue;
    SetBlendLevel(D(), static_cast<int16_t>(level));
    for (int32_t i = 0; i < 64; ++i) {
      const uint16_t d = static_cast<uint16_t>(pixel(random));
      const uint16_t c = static_cast<uint16_t>(pixel(random));
      uint16_t out = d;
      D().pixelWriter(&out, c);
      ASSERT_EQ(out, Reference(d, c, level)) << level << " " << c << " over " << d;
    }
  }
}

TEST_F(PixelWritersTest, LinesStepByBresenhamAndClipToTheScreen) {
  FillBack(0);
  DrawLineRgb565(D(), 0, 0, 3, 1, 0xFFFF);
  std::vector<std::pair<int32_t, int32_t>> lit;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      if (Pixel(x, y) != 0) lit.emplace_back(x, y);
  EXPECT_EQ(lit, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));

  FillBack(0);
  DrawLineRgb565(D(), 2, 2, 2, 2, 0xFFFF);
  EXPECT_EQ(Pixel(2, 2), 0xFFFF);

  // Placed from the area's origin, clipped only to the screen.
  FillBack(0);
  R().SetViewport(10, 10, 50, 50);
  DrawLineRgb565(D(), -10, 0, 0, 0, 0xFFFF);
  int32_t count = 0;
  for (int32_t x = 0; x < 320; ++x) count += Pixel(x, 10) != 0 ? 1 : 0;
  EXPECT_EQ(count, 11);
  EXPECT_EQ(Pixel(0, 10), 0xFFFF);
  EXPECT_EQ(Pixel(10, 10), 0xFFFF);
  // Far-off end points draw only what lies on the screen, without overflow.
  DrawLineRgb565(D(), INT32_MIN, 5, INT32_MAX, 5, 0x1111);
  EXPECT_EQ(Pixel(0, 15), 0x1111);
  EXPECT_EQ(Pixel(319, 15), 0x1111);
}

// Lines reaching far off the screen enter the walk where it comes on: the
// pixels are those of the whole walk clipped pixel by pixel.
TEST_F(PixelWritersTest, ClippedLinesEqualTheWholeWalk) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> coordinate(-500, 800);
  R().SetViewport(-20, 15, 0, 0);
  for (int32_t i = 0; i < 200; ++i) {
    const int32_t x1 = coordinate(random), y1 = coordinate(random);
    const int32_t x2 = coordinate(random), y2 = coordinate(random);
    std::vector<uint16_t> want(320 * 240, 0);
    // The walk as the device describes it, every pixel tested.
    const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int32_t sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0), sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    int32_t x = x1, y = y1;
    auto plot = [&] {
      const int32_t X = x + D().viewX, Y = y + D().viewY;
      if (X >= 0 && X < 320 && Y >= 0 && Y < 240) want[Y * 320 + X] = 0xFFFF;
    };
    if (dx <= dy) {
      for (int32_t e = 2 * dx - dy, k = 0; k <= dy; ++k, y += sy) {
        plot();
        if (e > 0) { x += sx; e += 2 * dx - 2 * dy; } else { e += 2 * dx; }
      }
    } else {
      for (int32_t e = 2 * dy - dx, k = 0; k <= dx; ++k, x += sx) {
        plot();
        if (e > 0) { y += sy; e += 2 * dy - 2 * dx; } else { e += 2 * dy; }
      }
    }
    FillBack(0);
    DrawLineRgb565(D(), x1, y1, x2, y2, 0xFFFF);
    ASSERT_EQ(std::vector<uint16_t>(Back(), Back() + 320 * 240), want)
        << x1 << "," << y1 << " " << x2 << "," << y2;
  }
}

TEST_F(PixelWritersTest, RectanglesFlipNegativeSizesAndClipToTheArea) {
  FillBack(0);
  R().SetViewport(100, 50, 40, 30);
  FillRectRgb565(D(), 5, 5, -10, -10, 0xFFFF);
  int32_t count = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x)
      if (Pixel(x, y) != 0) {
        ++count;
        EXPECT_TRUE(x >= 100 && x < 105 && y >= 50 && y < 55) << x << "," << y;
      }
  EXPECT_EQ(count, 25);

  // Wider than the area: cut at its right edge, one blitter fill.
  Model().Blitter().log.clear();
  FillRectRgb565(D(), 30, 0, 100, 2, 0x1234);
  EXPECT_EQ(Pixel(139, 50), 0x1234);
  EXPECT_EQ(Pixel(140, 50), 0);
  ASSERT_EQ(Model().Blitter().log.size(), 2u);  // the fill and the sync
  EXPECT_EQ(Model().Blitter().log[0].Register(0x2C), 10u | 2u << 16);

  // Blended: pixel by pixel through the writer.
  FillBack(0);
  SetBlendLevel(D(), 255);
  FillRectRgb565(D(), 0, 0, 2, 1, 0xFFFF);
  EXPECT_EQ(Pixel(100, 50), 0xF7DE);
  EXPECT_EQ(Pixel(101, 50), 0xF7DE);
  EXPECT_EQ(Pixel(102, 50), 0);
}

}  // namespace

// Sprites and frames on the handheld: loading, drawing by the blitter or
// the pixel writer, stretching, grabs, pixel reads.
#include <png.h>

#include <fstream>

#include "handheld/upper_memory.h"
#include "tests/handheld_graphics/graphics_fixture.h"
#include "tests/image/support/png_builder.h"

namespace {


// A picture whose pixel (x, y) is RGB565 x + 32 * y + 1 (x, y < 32).
uint32_t Numbered(int32_t x, int32_t y) {
  const uint32_t v = static_cast<uint32_t>(x + 32 * y + 1);
  const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 0x3F) << 2, b = (v & 0x1F) << 3;
  return kOpaque | b << 16 | g << 8 | r;
}
uint16_t NumberedRgb565(int32_t x, int32_t y) { return static_cast<uint16_t>(x + 32 * y + 1); }

class SoftSpritesTest : public GraphicsTest {
 protected:
  // Where sprite pixel (sx, sy) of a Numbered picture landed; (-1, -1) when
  // it is nowhere.
  std::pair<int32_t, int32_t> Find(int32_t sx, int32_t sy) {
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x)
        if (Pixel(x, y) == NumberedRgb565(sx, sy)) return {x, y};
    return {-1, -1};
  }
  int32_t Drawn() {
    int32_t n = 0;
    for (int32_t i = 0; i < 320 * 240; ++i) n += Back()[i] != 0 ? 1 : 0;
    return n;
  }
};

TEST_F(SoftSpritesTest, DrawsAreTruncatedAndClippedToTheArea) {
  ASSERT_TRUE(LoadPicture(1, 8, 4, Numbered));
  int32_t w = 0, h = 0;
  R().GetSpriteSize(1, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  const struct {
    float x, y;
    int32_t drawnPixels;
    std::pair<int32_t, int32_t> sourceOrigin, at;
  } cases[] = {{2.9f, -0.9f, 32, {0, 0}, {2, 0}},
               {-3.0f, 0.0f, 20, {3, 0}, {0, 0}},
               {318.0f, 5.0f, 8, {0, 0}, {318, 5}},
               {5.0f, -2.0f, 16, {0, 2}, {5, 0}}};
  for (const auto& c : cases) {
    FillBack(0);
    R().DrawSprite(1, c.x, c.y);
    EXPECT_EQ(Drawn(), c.drawnPixels) << c.x << "," << c.y;
    EXPECT_EQ(Find(c.sourceOrigin.first, c.sourceOrigin.second), c.at) << c.x << "," << c.y;
  }
  // With the area at (40, 30): placed from its origin, cut at its edge.
  FillBack(0);
  R().SetViewport(40, 30, 10, 10);
  R().DrawSprite(1, 5, 0);
  EXPECT_EQ(Drawn(), 20);
  EXPECT_EQ(Find(0, 0), std::make_pair(45, 30));
}

// An odd-width strip drawn from an odd row starts on the other half of its
// word; the frame lands exactly where it is drawn, every pixel.
TEST_F(SoftSpritesTest, OddWidthStripFramesLandExactly) {
  ASSERT_TRUE(LoadPicture(2, 7, 6, Numbered));
  R().SetAnimFrameSize(2, 7, 3);
  for (int32_t x : {10, 11}) {
    FillBack(0);
    R().DrawAnimFrame(2, 1, static_cast<float>(x), 20);
    for (int32_t row = 0; row < 3; ++row)
      for (int32_t column = 0; column < 7; ++column)
        ASSERT_EQ(Pixel(x + column, 20 + row), NumberedRgb565(column, 3 + row))
            << x << " " << column << "," << row;
    EXPECT_EQ(Drawn(), 21);
  }
  // Clipped at the top: the drawn part starts on an odd row too.
  FillBack(0);
  R().DrawSprite(2, 0, -1);
  EXPECT_EQ(Pixel(0, 0), NumberedRgb565(0, 1));
  EXPECT_EQ(Pixel(6, 4), NumberedRgb565(6, 5));
}

TEST_F(SoftSpritesTest, FramesAreCutRowByRowAndOutsideFramesDrawNothing) {
  ASSERT_TRUE(LoadPicture(3, 32, 32, Numbered));
  R().SetAnimFrameSize(3, 16, 16);
  FillBack(0);
  R().DrawAnimFrame(3, 3, 0, 0);
  EXPECT_EQ(Pixel(0, 0), NumberedRgb565(16, 16));
  FillBack(0);
  R().DrawAnimFrame(3, 2, 0, 0);
  EXPECT_EQ(Pixel(0, 0), NumberedRgb565(0, 16));
  for (int32_t k : {-1, 4, 1000}) {
    FillBack(0);
    R().DrawAnimFrame(3, k, 0, 0);
    EXPECT_EQ(Drawn(), 0) << k;
  }
  // A frame wider than the picture, or no frame size: nothing.
  R().SetAnimFrameSize(3, 40, 16);
  R().DrawAnimFrame(3, 0, 0, 0);
  R().SetAnimFrameSize(3, 0, 0);
  R().DrawAnimFrame(3, 0, 0, 0);
  EXPECT_EQ(Drawn(), 0);
}

// A picture whose pixel (x, y) is RGB565 x + 64 * y + 1 (x < 64, y < 1023).
uint32_t Wide(int32_t x, int32_t y) {
  const uint32_t v = static_cast<uint32_t>(x + 64 * y + 1);
  const uint32_t r = (v >> 11) << 3, g = ((v >> 5) & 0x3F) << 2, b = (v & 0x1F) << 3;
  return kOpaque | b << 16 | g << 8 | r;
}
uint16_t WideRgb565(int32_t x, int32_t y) { return static_cast<uint16_t>(x + 64 * y + 1); }

// Every pixel of a stretch takes the picture's pixel nearest its centre:
// column c of w is source column (2c + 1) * width / (2w), rounded down; so a
// stretch to the picture's own size copies it, 2x doubles every pixel.
TEST_F(SoftSpritesTest, StretchesTakeThePixelNearestEachCentre) {
  const struct {
    int32_t width, height, w, h;
    const char* what;
  } cases[] = {{40, 30, 40, 30, "own size"}, {8, 3, 16, 6, "2x"},  {3, 2, 2, 1, "3 to 2"},
               {1, 1, 5, 5, "1 to 5"},       {5, 7, 7, 5, "5x7 to 7x5"}, {32, 20, 13, 50, "mixed"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadPicture(4, c.width, c.height, Wide)) << c.what;
    FillBack(0);
    R().DrawSpriteStretched(4, 10, 20, static_cast<float>(c.w), static_cast<float>(c.h));
    int32_t wrong = 0;
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) {
        const int32_t sx = (2 * x + 1) * c.width / (2 * c.w);
        const int32_t sy = (2 * y + 1) * c.height / (2 * c.h);
        wrong += Pixel(10 + x, 20 + y) != WideRgb565(sx, sy);
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
    EXPECT_EQ(Drawn(), c.w * c.h) << c.what;
  }
  // The two statements of the rule themselves: the own size is a copy, 2x
  // doubles; 3 to 2 takes columns 0 and 2, 1 to 5 repeats the one pixel.
  ASSERT_TRUE(LoadPicture(4, 40, 30, Wide));
  FillBack(0);
  R().DrawSpriteStretched(4, 0, 0, 40, 30);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(Pixel(x, y), WideRgb565(x, y)) << x << "," << y;
  FillBack(0);
  R().DrawSpriteStretched(4, 0, 0, 80, 60);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 80; ++x)
      ASSERT_EQ(Pixel(x, y), WideRgb565(x / 2, y / 2)) << x << "," << y;
  ASSERT_TRUE(LoadPicture(5, 3, 1, Wide));
  FillBack(0);
  R().DrawSpriteStretched(5, 0, 0, 2, 1);
  EXPECT_EQ(Pixel(0, 0), WideRgb565(0, 0));
  EXPECT_EQ(Pixel(1, 0), WideRgb565(2, 0));
}

TEST_F(SoftSpritesTest, ClippedStretchesKeepTheirPixelsAndNeverMirror) {
  ASSERT_TRUE(LoadPicture(4, 7, 5, Wide));
  FillBack(0);
  R().DrawSpriteStretched(4, 100, 100, 23, 17);
  std::vector<uint16_t> whole(23 * 17);
  for (int32_t y = 0; y < 17; ++y)
    for (int32_t x = 0; x < 23; ++x) whole[y * 23 + x] = Pixel(100 + x, 100 + y);
  // Cut at the left and top edges, and at the right and bottom ones: what
  // remains takes the same pixels.
  for (const auto& [x0, y0] : {std::pair{-9, -4}, std::pair{310, 230}}) {
    FillBack(0);
    R().DrawSpriteStretched(4, static_cast<float>(x0), static_cast<float>(y0), 23, 17);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 17; ++y) {
      for (int32_t x = 0; x < 23; ++x) {
        const int32_t px = x0 + x, py = y0 + y;
        if (px < 0 || py < 0 || px >= 320 || py >= 240) continue;
        wrong += Pixel(px, py) != whole[y * 23 + x];
      }
    }
    EXPECT_EQ(wrong, 0) << x0;
  }
  // A negative width reaches back, unmirrored.
  ASSERT_TRUE(LoadPicture(4, 8, 1, Wide));
  FillBack(0);
  R().DrawSpriteStretched(4, 40, 0, -16, 1);
  EXPECT_EQ(Pixel(24, 0), WideRgb565(0, 0));
  EXPECT_EQ(Pixel(39, 0), WideRgb565(7, 0));
  EXPECT_EQ(Pixel(40, 0), 0);
  // Zero width or height: nothing, no division.
  FillBack(0);
  R().DrawSpriteStretched(4, 0, 0, 0, 5);
  R().DrawSpriteStretched(4, 0, 0, 5, 0);
  EXPECT_EQ(Drawn(), 0);
}

// The readers' bound holds here too: a 2 KB file of a 4097 x 4097 1-bit
// picture is refused with a line, before 64 MB are decoded, and the
// sprite stays free.
TEST_F(SoftSpritesTest, APictureTooLargeIsRefusedWithALine) {
  const std::vector<uint8_t> file = BuildPng(LowBitPng(4097, 4097, PNG_COLOR_TYPE_GRAY));
  std::ofstream("huge.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  ASSERT_TRUE(LoadPicture(8, 2, 2, Numbered));
  StartCapture();
  EXPECT_FALSE(R().LoadSprite(8, "huge.png", R().spriteKeyColor, false));
  const std::string said = EndCapture();
  EXPECT_NE(said.find("File huge.png is too large: 4097 x 4097 pixels"), std::string::npos)
      << said;
  int32_t w = -1, h = -1;
  R().GetSpriteSize(8, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(R().SpriteImage(8).pixels, nullptr);
}

// Under blending the key is tested on flagged rows; a picture without
// transparent pixels is drawn whole, its white too, also stretched.
TEST_F(SoftSpritesTest, BlendedDrawsSkipOnlyTheKey) {
  ASSERT_TRUE(LoadPicture(6, 2, 2, [](int32_t x, int32_t y) {
    return x == 0 && y == 0 ? 0u : kOpaque | 0xFFFFFF;
  }));
  ASSERT_TRUE(LoadPicture(7, 2, 2, [](int32_t, int32_t) { return kOpaque | 0xFFFFFF; }));
  for (bool stretched : {false, true}) {
    FillBack(0);
    R().SetBlendMode(1.0f);
    if (stretched) {
      R().DrawSpriteStretched(6, 0, 0, 2, 2);
      R().DrawSpriteStretched(7, 10, 0, 2, 2);
    } else {
      R().DrawSprite(6, 0, 0);
      R().DrawSprite(7, 10, 0);
    }
    EXPECT_EQ(Pixel(0, 0), 0) << stretched;
    EXPECT_EQ(Pixel(1, 0), 0xF7DE) << stretched;
    EXPECT_EQ(Pixel(10, 0), 0xF7DE) << stretched;
    EXPECT_EQ(Pixel(11, 1), 0xF7DE) << stretched;
  }
  // Unblended, the keyed picture goes by a keyed blitter copy.
  R().SetBlendMode(0.0f);
  FillBack(0x1111);
  Model().Blitter().log.clear();
  R().DrawSprite(6, 0, 0);
  ASSERT_FALSE(Model().Blitter().log.empty());
  EXPECT_EQ(Model().Blitter().log[0].Register(0x30), 0xF8100FCCu);
  EXPECT_EQ(Pixel(0, 0), 0x1111);
  EXPECT_EQ(Pixel(1, 0), 0xFFFF);
}

TEST_F(SoftSpritesTest, LoadingFailuresLeaveTheSpriteFree) {
  EXPECT_FALSE(R().LoadSprite(8, "missing.png", 0x8000FF, false));
  int32_t w = -1, h = -1;
  R().GetSpriteSize(8, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // Out of upper memory: 0, and the record keeps no size without pixels.
  WritePicture("big.png", 64, 64, Numbered);
  std::vector<void*> blocks;
  StartCapture();
  while (void* block = UpperMalloc(1 << 16)) blocks.push_back(block);
  while (void* block = UpperMalloc(1024)) blocks.push_back(block);
  EXPECT_FALSE(R().LoadSprite(8, "big.png", 0x8000FF, false));
  EndCapture();
  R().GetSpriteSize(8, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(R().sprites[8].textureWidth, -1);
  for (void* block : blocks) UpperFree(block);
  EXPECT_TRUE(R().LoadSprite(8, "big.png", 0x8000FF, false));
}

TEST_F(SoftSpritesTest, GrabsTakeTheAreaAndAnswerZeroWhenTooLarge) {
  FillBack(0x0841);
  EXPECT_EQ(R().GrabScreenToSprite(9, 310, 0, 20, 4), 1);
  int32_t w = 0, h = 0;
  R().GetSpriteSize(9, &w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 4);
  FillBack(0);
  R().DrawSprite(9, 0, 0);  // the part past the screen is transparent
  EXPECT_EQ(Pixel(9, 0), 0x0841);
  EXPECT_EQ(Pixel(10, 0), 0);
  // Reaching back: the record holds the image's own size.
  EXPECT_EQ(R().GrabScreenToSprite(9, 10, 10, -4, -3), 1);
  R().GetSpriteSize(9, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(R().GrabScreenToSprite(9, 0, 0, 40000, 2), 0);
  R().GetSpriteSize(9, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(R().SpriteImage(9).pixels, nullptr);
  // Without upper memory: 0, the sprite empty.
  std::vector<void*> blocks;
  StartCapture();
  for (uint32_t size : {1u << 20, 1u << 14, 1024u})
    while (void* block = UpperMalloc(size)) blocks.push_back(block);
  EXPECT_EQ(R().GrabScreenToSprite(9, 0, 0, 10, 10), 0);
  EndCapture();
  R().GetSpriteSize(9, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(R().SpriteImage(9).pixels, nullptr);
  for (void* block : blocks) UpperFree(block);
}

TEST_F(SoftSpritesTest, FreeingTheBoundSpriteUnbindsIt) {
  ASSERT_TRUE(LoadPicture(10, 2, 2, Numbered));
  R().BindSpriteTexture(10, -1, false, nullptr);
  R().FreeSprite(10);
  EXPECT_EQ(R().boundSprite, -1);
}

TEST_F(SoftSpritesTest, ReadPixelWidensTheStoredColour) {
  Pixel(3, 4) = 0xF810;
  EXPECT_EQ(R().ReadPixel(3, 4), 0x8000F8u);
  EXPECT_EQ(R().ReadPixel(-1, 4), 0u);
  EXPECT_EQ(R().ReadPixel(320, 0), 0u);
  R().SetViewport(3, 4, 10, 10);
  EXPECT_EQ(R().ReadPixel(0, 0), 0x8000F8u);
}

}  // namespace

// The handheld renderer's frame, viewport, blend mode, fonts, backgrounds,
// primitives and saves.
#include <cstring>

#include "core/engine_settings.h"
#include "desktop/blit_commands.h"
#include "desktop/image/image_saving.h"
#include "desktop/image/read_image_file.h"
#include "desktop/screen_commands.h"
#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "tests/handheld_graphics/graphics_fixture.h"

namespace {

using RendererStateTest = GraphicsTest;

TEST_F(RendererStateTest, TheViewportSetsTheDrawingAreaAndTheFrontEnd) {
  const struct {
    int32_t x, y, w, h;
    int32_t recorded[4];
    int32_t area[4];
  } cases[] = {
      {10, 20, 0, 50, {10, 20, 320, 240}, {10, 20, 310, 220}},
      {-50, -50, 100, 100, {-50, -50, 100, 100}, {0, 0, 100, 100}},
      {300, 200, 100, 100, {300, 200, 100, 100}, {300, 200, 20, 40}},
      {INT32_MAX, 0, INT32_MAX, 10, {INT32_MAX, 0, INT32_MAX, 10}, {INT32_MAX, 0, 320 - INT32_MAX, 10}},
  };
  for (const auto& c : cases) {
    R().SetViewport(c.x, c.y, c.w, c.h);
    EXPECT_EQ(R().viewportX, c.recorded[0]);
    EXPECT_EQ(R().viewportY, c.recorded[1]);
    EXPECT_EQ(R().viewportWidth, c.recorded[2]);
    EXPECT_EQ(R().viewportHeight, c.recorded[3]);
    EXPECT_EQ(D().viewX, c.area[0]) << c.x;
    EXPECT_EQ(D().viewY, c.area[1]) << c.x;
    EXPECT_EQ(D().viewWidth, c.area[2]) << c.x;
    EXPECT_EQ(D().viewHeight, c.area[3]) << c.x;
  }
  // The far-off area draws nothing.
  FillBack(0);
  R().FillRect(0, 0, 5, 5, 0xFFFFFF);
  R().DrawDot(0, 0, 0xFFFFFF);
  for (int32_t i = 0; i < 320 * 240; ++i) ASSERT_EQ(Back()[i], 0);
}

// A polygon through the front end after the viewport: the clip stays
// inside the buffer, and an area too wide for the projection draws nothing
// rather than dividing by zero.
TEST_F(RendererStateTest, PolygonsStayInsideTheBufferAfterOddViewports) {
  const float cover[] = {-100, -100, 0, 0, -100, 600, 0, 0, 800, -100, 0, 0};
  FillBack(0);
  R().SetViewport(10, 20, 0, 0);
  swr::DrawArrays(4, 3, cover, 0, 0, 0, 0, 0);
  int32_t outside = 0, inside = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const bool lit = Pixel(x, y) != 0;
      if (x >= 10 && y >= 20) inside += lit ? 1 : 0;
      else outside += lit ? 1 : 0;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(inside, 310 * 220);
  EXPECT_LE(swr::Context().rasterizer.clipX1, 320);
  EXPECT_LE(swr::Context().rasterizer.clipY1, 240);

  FillBack(0);
  SETDRAWAREA(0, 0, 65536, 1);
  swr::DrawArrays(4, 3, cover, 0, 0, 0, 0, 0);
  for (int32_t y = 1; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
}

TEST_F(RendererStateTest, TheBlendModeMapsOntoLevelsAndAlpha) {
  const struct {
    double value;
    int32_t level;
    float alpha;
  } cases[] = {{0.001, 1, 0.001f}, {-0.5, -127, 0.5f}, {2.0, 255, 1.0f}, {200.0, 255, 1.0f},
               {-200.0, -255, 1.0f}, {1.0, 255, 1.0f}, {0.0, 0, 1.0f}};
  for (const auto& c : cases) {
    SETBLENDMODE(c.value);
    EXPECT_EQ(D().blendLevel, c.level) << c.value;
    EXPECT_FLOAT_EQ(R().currentAlpha, c.alpha) << c.value;
  }
}

TEST_F(RendererStateTest, AFrameStartsFromBackgroundZeroOrBlackWithDepthCleared) {
  // 400 x 300: its top-left 320 x 240 pixels.
  WritePicture("wide.png", 400, 300, [](int32_t x, int32_t y) {
    return kOpaque | static_cast<uint32_t>(x == 319 && y == 239 ? 0xFFFFFF : 0x00FF00);
  });
  ASSERT_TRUE(R().LoadBackground(0, "wide.png"));
  D().depthBuffer[5] = 0x1234;
  R().ShowFrame();
  EXPECT_EQ(Pixel(0, 0), 0x07E0);
  EXPECT_EQ(Pixel(319, 239), 0xFFFF);
  for (int32_t i = 0; i < 320 * 240; ++i) ASSERT_EQ(D().depthBuffer[i], 0xFFFF);
  // 160 x 120: the rest of the buffer keeps what it had.
  WritePicture("small.png", 160, 120, [](int32_t, int32_t) { return kOpaque | 0xFF0000u; });
  ASSERT_TRUE(R().LoadBackground(0, "small.png"));
  FillBack(0x1111);
  R().ShowFrame();
  FillBack(0x2222);
  R().ShowFrame();
  EXPECT_EQ(Pixel(0, 0), 0x001F);
  EXPECT_EQ(Pixel(160, 0), 0x1111);
  // A failed load keeps the background; freed, frames start black.
  EXPECT_FALSE(R().LoadBackground(0, "missing.png"));
  EXPECT_EQ(R().Background(0).width, 160);
  R().FreeBackground(0);
  FillBack(0x1111);
  R().ShowFrame();
  R().ShowFrame();
  EXPECT_EQ(Pixel(200, 200), 0);
}

TEST_F(RendererStateTest, BackgroundsDrawAtTheAreaAndGrabTheScreen) {
  WritePicture("bg.png", 20, 20, [](int32_t, int32_t) { return kOpaque | 0x00FF00u; });
  ASSERT_TRUE(R().LoadBackground(1, "bg.png"));
  FillBack(0);
  R().SetViewport(40, 30, 10, 10);
  R().DrawBackground(1);
  EXPECT_EQ(Pixel(40, 30), 0x07E0);
  EXPECT_EQ(Pixel(49, 39), 0x07E0);
  EXPECT_EQ(Pixel(50, 30), 0);
  EXPECT_EQ(Pixel(39, 30), 0);
  R().SetViewport(0, 0, 0, 0);
  R().GrabScreenToBackground(2);
  EXPECT_EQ(R().Background(2).width, 320);
  EXPECT_EQ(R().Background(2).Row(30)[40], 0x07E0);
}

TEST_F(RendererStateTest, FontsAreCutIntoGlyphsAndDrawnKeyedOnBlack) {
  const struct {
    int32_t w, h, count, glyphWidth, glyphHeight;
  } cases[] = {{128, 128, 128, 8, 16}, {128, 256, 256, 8, 16}, {128, 64, 128, 8, 8},
               {8, 64, 256, 0, 4}};
  for (const auto& c : cases) {
    WritePicture("font.png", c.w, c.h, [](int32_t, int32_t) { return kOpaque | 0xFFFFFFu; });
    ASSERT_TRUE(R().LoadFont(1, "font.png"));
    EXPECT_EQ(R().Font(1).glyphCount, c.count) << c.w << "x" << c.h;
    int32_t w = 0, h = 0;
    R().GetFontGlyphSize(1, &w, &h);
    EXPECT_EQ(w, c.glyphWidth);
    EXPECT_EQ(h, c.glyphHeight);
  }
  int32_t w = -1, h = -1;
  R().GetFontGlyphSize(2, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  // The built-in font: "AA" at (10.9, -0.5) draws at (10, 0), each "A" its
  // 8 x 8 cell (G white glyph, o the (8, 8, 8) outline, . transparent), the
  // second 8 pixels on; nothing else changes.
  R().LoadDefaultFont(0);
  R().GetFontGlyphSize(0, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  FillBack(0x1111);
  R().DrawText(0, "AA", 10.9f, -0.5f, 0);
  const char* const cellA[8] = {"..ooo...", ".oGGGo..", ".oGoGo..", ".oGGGo..",
                                ".oGoGo..", ".oGoGo..", "..o.o...", "........"};
  int32_t wrong = 0;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      char c = '.';
      if (y < 8 && x >= 10 && x < 26) c = cellA[y][(x - 10) % 8];
      const uint16_t want = c == 'G' ? 0xFFFF : c == 'o' ? 0x0841 : 0x1111;
      wrong += Pixel(x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  // With 128 glyphs, code 200 draws glyph 72 ('H').
  FillBack(0);
  R().DrawText(0, "\xC8", 0, 0, 0);
  std::vector<uint16_t> high(Back(), Back() + 320 * 8);
  FillBack(0);
  R().DrawText(0, "H", 0, 0, 0);
  EXPECT_EQ(std::vector<uint16_t>(Back(), Back() + 320 * 8), high);
}

TEST_F(RendererStateTest, PrimitivesTruncateAndFollowTheArea) {
  FillBack(0);
  R().FillRect(10, 10, -3, 2, 0xFFFFFF);
  int32_t count = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x)
      if (Pixel(x, y) != 0) {
        ++count;
        EXPECT_TRUE(x >= 8 && x <= 10 && y >= 10 && y <= 11) << x << "," << y;
      }
  EXPECT_EQ(count, 6);
  FillBack(0);
  R().DrawDot(-0.7f, 5, 0x8000FF);  // the key colour is drawn too
  EXPECT_EQ(Pixel(0, 5), 0xF810);
  R().SetViewport(100, 50, 150, 100);
  R().DrawDot(250, 20, 0xFFFFFF);
  R().DrawDot(200, 20, 0xFFFFFF);
  EXPECT_EQ(Pixel(300, 70), 0xFFFF);
  R().DrawLine(0, 0, 2, 0, 0x00FF00);
  EXPECT_EQ(Pixel(100, 50), 0x07E0);
  EXPECT_EQ(Pixel(102, 50), 0x07E0);
}

// A font file's glyphs are drawn keyed on black when they hold a
// transparent pixel: its opaque black pixels go with it. A glyph without
// one is drawn whole, black too. Every pixel of the text is checked.
TEST_F(RendererStateTest, GlyphsWithATransparentPixelAreKeyedOnBlack) {
  R().SetTransparentColor(0x8000FF);  // so black is no transparent colour of the file
  constexpr uint32_t kRedPixel = kOpaque | 0x0000FF;
  // "B" (cell 2 of row 4): transparent at its (0, 0), black at (1, 0); "C"
  // (cell 3): black at (1, 0), nothing transparent. Every other cell clear.
  WritePicture("glyphs.png", 128, 64, [&](int32_t x, int32_t y) -> uint32_t {
    const int32_t code = 16 * (y / 8) + x / 8, cx = x % 8, cy = y % 8;
    if (code != 'B' && code != 'C') return 0;
    if (cy == 0 && cx == 0 && code == 'B') return 0;
    if (cy == 0 && cx == 1) return kOpaque;
    return kRedPixel;
  });
  ASSERT_TRUE(R().LoadFont(1, "glyphs.png"));
  FillBack(0x1111);
  R().DrawText(1, "BC", 50, 60, 0);
  int32_t wrong = 0;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      uint16_t want = 0x1111;
      if (y >= 60 && y < 68 && x >= 50 && x < 66) {
        const int32_t cx = (x - 50) % 8, cy = y - 60;
        const bool b = x < 58;
        want = 0xF800;
        if (cy == 0 && cx == 0 && b) want = 0x1111;
        if (cy == 0 && cx == 1) want = b ? 0x1111 : 0x0000;
      }
      wrong += Pixel(x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Saving compares pixels with the transparent colour as the frame buffer
// holds it (its low bits gone in RGB565): a pixel drawn in it is saved
// transparent in a PNG and as 0x8000FF in a BMP, its neighbour one step
// off is not; with no transparent colour nothing is. Finding it draws
// nothing, whatever the blend level.
TEST_F(RendererStateTest, SavesKeyThePixelsDrawnInTheTransparentColour) {
  struct Case {
    int32_t key;        // the transparent colour, 0x00BBGGRR
    bool keyed;         // the pixel drawn in it is saved as transparent
  };
  for (const Case& c : {Case{0x0707FF, true}, Case{0x8000FF, true}, Case{0, true},
                        Case{-1, false}}) {
    R().SetTransparentColor(c.key);
    FillBack(0x1234);
    const uint16_t drawn = Rgb565FromColor(static_cast<uint32_t>(c.key));
    Pixel(3, 3) = drawn;
    Pixel(4, 3) = static_cast<uint16_t>(drawn ^ 0x0020);  // one green step off
    SetBlendLevel(D(), -100);
    const std::vector<uint16_t> before(Back(), Back() + 320 * 240);
    ASSERT_TRUE(R().SaveScreen("keyed.png")) << c.key;
    ASSERT_TRUE(R().SaveScreen("keyed.bmp")) << c.key;
    EXPECT_EQ(std::vector<uint16_t>(Back(), Back() + 320 * 240), before) << c.key;
    SetBlendLevel(D(), 0);
    RgbaImage png, bmp;
    ASSERT_TRUE(ReadImageFile(png, "keyed.png", -1));
    ASSERT_TRUE(ReadImageFile(bmp, "keyed.bmp", -1));
    EXPECT_EQ(png.PixelAt(3, 3)[3] == 0, c.keyed) << c.key;
    EXPECT_EQ(png.PixelAt(4, 3)[3], 255) << c.key;
    EXPECT_EQ(png.PixelAt(5, 3)[3], 255) << c.key;
    const uint8_t* p = bmp.PixelAt(3, 3);
    EXPECT_EQ(p[0] == 0xFF && p[1] == 0 && p[2] == 0x80, c.keyed) << c.key;
    const uint8_t* q = bmp.PixelAt(4, 3);
    EXPECT_FALSE(q[0] == 0xFF && q[1] == 0 && q[2] == 0x80) << c.key;
  }
}

TEST_F(RendererStateTest, SavedScreensAndSpritesReadBack) {
  FillBack(0x07E0);
  Pixel(0, 0) = 0xF810;  // the key: transparent in the file
  ASSERT_TRUE(R().SaveScreen("screen.png"));
  RgbaImage image;
  ASSERT_TRUE(ReadImageFile(image, "screen.png", -1));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.PixelAt(0, 0)[3], 0);
  EXPECT_EQ(image.PixelAt(5, 7)[1], 0xFC);
  EXPECT_EQ(image.PixelAt(5, 7)[3], 255);

  ASSERT_TRUE(LoadPicture(3, 4, 2, [](int32_t x, int32_t) { return x == 0 ? 0u : kOpaque | 0xFF; }));
  ASSERT_TRUE(R().SaveSprite(3, "sprite.bmp"));
  ASSERT_TRUE(ReadImageFile(image, "sprite.bmp", 0x8000FF));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.PixelAt(0, 1)[3], 0);  // upright: row 1 is the picture's row 1
  EXPECT_EQ(image.PixelAt(1, 1)[0], 0xF8);
  EXPECT_FALSE(R().SaveSprite(77, "none.bmp"));
}

}  // namespace

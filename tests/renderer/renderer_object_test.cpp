/*
 * Tests the state a new renderer starts with, and the shared font, text and screen-mode logic,
 * through RecordingRenderer on a VirtualClock. SetFontImage writes the sizes of font n's image
 * into the sprite record at FirstFontSprite + n, where glyph size and text layout read them.
 * DrawText is checked through the vertices it hands to DrawTextVertices and the sprite it binds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "desktop/platform/virtual_clock.h"
#include "tests/renderer/recording_renderer.h"

namespace {

class RendererObjectTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  RecordingRenderer renderer{clock};

  void SetFontImage(int32_t font, int16_t w, int16_t h, int16_t tw, int16_t th) {
    SpriteRecord& s = renderer.sprites[FirstFontSprite + font];
    s.imageWidth = w;
    s.imageHeight = h;
    s.textureWidth = tw;
    s.textureHeight = th;
  }
};

TEST_F(RendererObjectTest, AFreshRendererHasEverySpriteFree) {
  // Samples the first, a middle, the special and the last sprite slots.
  for (int32_t n : {0, 1000, ScratchSprite, FirstFontSprite, kSpriteCount - 1}) {
    int32_t w = -1;
    int32_t h = -1;
    renderer.GetSpriteSize(n, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // A texture width of -1 marks a free slot.
    EXPECT_EQ(renderer.sprites[n].textureWidth, -1);
  }
  EXPECT_EQ(renderer.spriteKeyColor, 0x8000FF);
  EXPECT_EQ(renderer.fontKeyColor, 0);
  EXPECT_EQ(renderer.currentTarget, -1);
  EXPECT_EQ(renderer.smoothing, 1);
  EXPECT_EQ(renderer.textVertices.capacity, 0);
  EXPECT_FLOAT_EQ(renderer.currentAlpha, 0.0f);
}

TEST_F(RendererObjectTest, GlyphSizeFollowsTheFontImageLayout) {
  struct Case {
    int16_t w, h;
    int32_t glyphW, glyphH;
  };
  // The cases expect sixteen columns always, and eight rows unless the image is taller than wide,
  // when there are sixteen. So 256 x 256 gives 16 x 32, 128 x 256 gives 8 x 16, and a 0 x 0 image
  // gives 0 x 0.
  const Case cases[] = {{128, 64, 8, 8}, {256, 256, 16, 32}, {128, 256, 8, 16}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    // The texture size stays 256 x 256, so only the image size decides the glyph.
    SetFontImage(3, c.w, c.h, 256, 256);
    int32_t w = -1;
    int32_t h = -1;
    renderer.GetFontGlyphSize(3, &w, &h);
    EXPECT_EQ(w, c.glyphW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.glyphH) << c.w << "x" << c.h;
  }
}

TEST_F(RendererObjectTest, TextBecomesOneQuadPerByteFromTheRoundedUpPosition) {
  SetFontImage(0, 128, 64, 128, 64);
  // 10.2 and 5.7 round up to 11 and 6.
  renderer.DrawText(0, "AB", 10.2f, 5.7f, 0.0f);
  ASSERT_EQ(renderer.drawnVertices.size(), 8u);
  EXPECT_EQ(renderer.binds.back(), FirstFontSprite);
  // Each byte gives four vertices: the first is bottom-left and the third is top-right.
  const TextVertex& a = renderer.drawnVertices[0];  // bottom-left of 'A'
  EXPECT_FLOAT_EQ(a.x, 11.0f);
  EXPECT_FLOAT_EQ(a.y, 14.0f);  // 6 + glyph height 8
  // 'A' (65) is column 1, row 4 of 8: s from 1/16, t from (8 - 1 - 4) / 8.
  EXPECT_FLOAT_EQ(a.u, 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(a.v, 3.0f / 8.0f);
  const TextVertex& topRight = renderer.drawnVertices[2];
  // 11 plus the glyph width of 8.
  EXPECT_FLOAT_EQ(topRight.x, 19.0f);
  EXPECT_FLOAT_EQ(topRight.y, 6.0f);
  EXPECT_FLOAT_EQ(topRight.u, 2.0f / 16.0f);
  EXPECT_FLOAT_EQ(topRight.v, 4.0f / 8.0f);
  EXPECT_FLOAT_EQ(renderer.drawnVertices[4].x, 19.0f);  // 'B' one advance on
}

TEST_F(RendererObjectTest, BytesWrapToTheFontsCharacterCount) {
  SetFontImage(0, 128, 128, 128, 128);  // square: 128 characters of 8 x 16
  renderer.DrawText(0, "\xC8", 0, 0, 0);  // byte 200 draws character 72
  ASSERT_EQ(renderer.drawnVertices.size(), 4u);
  EXPECT_FLOAT_EQ(renderer.drawnVertices[0].u, 8.0f / 16.0f);          // 72 % 16 = 8
  EXPECT_FLOAT_EQ(renderer.drawnVertices[0].v, (7 - 4) * (1.0f / 8));  // 72 / 16 = 4
  EXPECT_FLOAT_EQ(renderer.drawnVertices[0].y, 16.0f);
}

TEST_F(RendererObjectTest, EmptyTextDrawsNothingAndBindsNothing) {
  renderer.DrawText(0, "", 0, 0, 0);
  EXPECT_TRUE(renderer.binds.empty());
  EXPECT_TRUE(renderer.drawnVertices.empty());
}

TEST_F(RendererObjectTest, ScreenModeChangeKeepsZeroValues) {
  renderer.width = 320;
  renderer.height = 240;
  renderer.bitsPerPixel = 32;
  // Zero width, height and depth keep the current values; the last argument sets fullscreen to 0
  // or 1.
  renderer.ChangeScreenMode(0, 0, 0, 0);
  EXPECT_EQ(renderer.width, 320);
  EXPECT_EQ(renderer.height, 240);
  EXPECT_EQ(renderer.fullscreen, 0);
  renderer.ChangeScreenMode(640, 480, 0, 1);
  EXPECT_EQ(renderer.width, 640);
  EXPECT_EQ(renderer.bitsPerPixel, 32);
  EXPECT_EQ(renderer.fullscreen, 1);
}

}  // namespace

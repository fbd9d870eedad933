// Software images: conversion, grabs, rotation, copy and transposition.
#include "handheld/graphics/soft_image.h"
#include "handheld/upper_memory.h"
#include "tests/handheld_graphics/graphics_fixture.h"

namespace {

using SoftImageTest = GraphicsTest;

// Stores rgba low byte first, so 0xAABBGGRR gives red in p[0] and alpha in p[3]. A failed
// SizeImage fails the test but only returns from Fill.
void Fill(RgbaImage& image, int32_t w, int32_t h, uint32_t rgba) {
  ASSERT_TRUE(SizeImage(image, w, h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = image.PixelAt(x, y);
      p[0] = static_cast<uint8_t>(rgba);
      p[1] = static_cast<uint8_t>(rgba >> 8);
      p[2] = static_cast<uint8_t>(rgba >> 16);
      p[3] = static_cast<uint8_t>(rgba >> 24);
    }
}

TEST_F(SoftImageTest, ConversionKeysOnlyAlphaZero) {
  RgbaImage picture;
  Fill(picture, 3, 2, 0xFF800000 | 0xFF);  // (255, 0, 128) opaque
  picture.PixelAt(1, 0)[3] = 1;             // nearly transparent: opaque
  picture.PixelAt(2, 1)[3] = 0;
  SoftImage image;
  // The key 0x8000FF equals the picture's low 24 bits, so every pixel shares the key's colour,
  // 0xF810 in RGB565.
  ASSERT_TRUE(ConvertToSoftImage(image, picture, 0x8000FF, nullptr));
  EXPECT_EQ(image.keyColor, 0xF810);
  EXPECT_EQ(image.hasKeyPixels, 1);
  // Row 0 holds only nonzero alphas, even the alpha-1 pixel, so it stays unflagged; row 1 holds
  // the alpha-0 pixel at index 5 (column 2) and is flagged.
  EXPECT_EQ(image.rowFlags[0], 0);
  EXPECT_EQ(image.rowFlags[1], 1);
  EXPECT_EQ(image.pixels[1], 0xF810);  // opaque, its colour the key's
  EXPECT_EQ(image.pixels[5], 0xF810);  // transparent

  Fill(picture, 2, 2, 0xFF070307);
  ASSERT_TRUE(ConvertToSoftImage(image, picture, 0x8000FF, nullptr));
  // Channels 7, 3 and 7 fall below one RGB565 step and become 0; with no alpha-0 pixel there are
  // no key pixels and the key is white.
  EXPECT_EQ(image.pixels[0], 0x0000);
  EXPECT_EQ(image.hasKeyPixels, 0);
  EXPECT_EQ(image.keyColor, 0xFFFF);
  EXPECT_EQ(image.rowFlags[0] | image.rowFlags[1], 0);

  // A rectangle past the picture is clamped, and the caller sees it.
  ImageRect rect{1, 10, 0, 10};
  ASSERT_TRUE(ConvertToSoftImage(image, picture, 0, &rect));
  // Right and bottom come back as 1, the last column and row of the 2 x 2 picture.
  EXPECT_EQ(rect.right, 1);
  EXPECT_EQ(rect.bottom, 1);
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 2);

  FreeSoftImage(image);
  EXPECT_EQ(image.pixels, nullptr);
  // Freeing also sets the key back to white.
  EXPECT_EQ(image.keyColor, 0xFFFF);
}

TEST_F(SoftImageTest, AGrabPastTheAreaIsTransparentThere) {
  // Column x holds x + 1, so a grabbed value names its screen column.
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) Pixel(x, y) = static_cast<uint16_t>(x + 1);
  SoftImage image;
  ASSERT_TRUE(GrabScreenRectToSoftImage(image, D(), -10, 0, 30, 20, 0x8000FF));
  ASSERT_EQ(image.width, 40);
  ASSERT_EQ(image.height, 20);
  EXPECT_EQ(image.hasKeyPixels, 1);
  for (int32_t y = 0; y < 20; ++y) {
    EXPECT_EQ(image.rowFlags[y], 1);
    // Grab column 9 is screen x -1, outside, hence key; column 10 is x 0 holding 1, and column 39
    // is x 29 holding 30, so x 30 itself is not taken.
    EXPECT_EQ(image.Row(y)[9], 0xF810);
    EXPECT_EQ(image.Row(y)[10], 1);
    EXPECT_EQ(image.Row(y)[39], 30);
  }
  // Wholly outside: the full size, all of it transparent (not a size
  // without pixels, which saves and collisions would read).
  ASSERT_TRUE(GrabScreenRectToSoftImage(image, D(), -50, 0, -10, 5, 0x8000FF));
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(image.hasKeyPixels, 1);
  // 40 x 5 = 200 pixels, every one the key.
  for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(image.pixels[i], 0xF810);
  // A grab inside the area without key pixels: key white.
  ASSERT_TRUE(GrabScreenRectToSoftImage(image, D(), 0, 0, 5, 5, 0x8000FF));
  EXPECT_EQ(image.hasKeyPixels, 0);
  EXPECT_EQ(image.keyColor, 0xFFFF);
  // A side beyond 32767 leaves the image empty.
  EXPECT_FALSE(GrabScreenRectToSoftImage(image, D(), 0, 0, 40000, 5, 0x8000FF));
  // The failed grab also frees the pixels of the grab before it.
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
}

TEST_F(SoftImageTest, RotationFitsEveryAngleInASquare) {
  RgbaImage picture;
  Fill(picture, 100, 50, 0xFF00FF00);
  SoftImage source;
  ASSERT_TRUE(ConvertToSoftImage(source, picture, 0x8000FF, nullptr));
  // With no alpha-0 pixels the conversion left a white key; setting it makes the empty corners
  // fill with 0xF810.
  source.keyColor = 0xF810;  // as a keyed sprite
  SoftImage turned;
  RotateSoftImage(source, 0.0f, turned);
  // 142 is 100 × √2 ≈ 141.4 rounded up, more than the 111.8 diagonal of a 100 x 50 picture.
  ASSERT_EQ(turned.width, 142);
  ASSERT_EQ(turned.height, 142);
  // Angle 0: the source centred, the key around it, every row flagged.
  // (The cosine of 0 comes out a hair below 1: the left edge moves a pixel.)
  int32_t across = 0, down = 0;
  for (int32_t i = 0; i < 142; ++i) {
    // Row 71 and column 71 cross the centre of the square; every source pixel has the colour of
    // source.pixels[0].
    across += turned.Row(71)[i] == source.pixels[0] ? 1 : 0;
    down += turned.Row(i)[71] == source.pixels[0] ? 1 : 0;
  }
  EXPECT_EQ(across, 100);
  EXPECT_EQ(down, 50);
  EXPECT_EQ(turned.Row(71)[71], source.pixels[0]);
  // Columns 10 and 131 lie outside the 100 source pixels centred on column 71.
  EXPECT_EQ(turned.Row(71)[10], 0xF810);
  EXPECT_EQ(turned.Row(71)[131], 0xF810);
  for (int32_t i = 0; i < 142; ++i) EXPECT_EQ(turned.rowFlags[i], 1);

  SoftImage ten, wrapped, negative;
  RotateSoftImage(source, 10.0f, ten);
  RotateSoftImage(source, 370.0f, wrapped);
  RotateSoftImage(source, -350.0f, negative);
  const size_t n = 142 * 142;
  // 370 and -350 are both 10 modulo 360, so all three turns give the same pixels.
  EXPECT_TRUE(std::equal(ten.pixels, ten.pixels + n, wrapped.pixels));
  EXPECT_TRUE(std::equal(ten.pixels, ten.pixels + n, negative.pixels));
  // A huge angle comes back into range without looping for ever.
  RotateSoftImage(source, 1e30f, wrapped);
  EXPECT_EQ(wrapped.width, 142);
}

TEST_F(SoftImageTest, CopyAndTransposeKeepPixelsAndFlagTheNewRows) {
  RgbaImage picture;
  Fill(picture, 3, 2, 0xFF102030);
  picture.PixelAt(2, 0)[3] = 0;  // one transparent pixel in column 2
  SoftImage image;
  ASSERT_TRUE(ConvertToSoftImage(image, picture, 0x8000FF, nullptr));
  SoftImage copy;
  ASSERT_TRUE(CopySoftImage(copy, image));
  EXPECT_TRUE(std::equal(image.pixels, image.pixels + 6, copy.pixels));
  EXPECT_EQ(copy.hasKeyPixels, 1);
  // The copy keeps the flag of row 0, which holds the alpha-0 pixel.
  EXPECT_EQ(copy.rowFlags[0], 1);

  ASSERT_TRUE(TransposeSoftImage(image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 3);
  // Transposing 3 x 2 gives 2 x 3 and moves pixel (2, 0) to (0, 2), so afterwards only row 2 is
  // flagged.
  EXPECT_EQ(image.Row(2)[0], 0xF810);
  EXPECT_EQ(image.rowFlags[0], 0);
  EXPECT_EQ(image.rowFlags[1], 0);
  EXPECT_EQ(image.rowFlags[2], 1);
}

TEST_F(SoftImageTest, TheMarkerIsABlueSquareWithAWhiteCross) {
  SoftImage image;
  ASSERT_TRUE(BuildMarkerImage(image));
  EXPECT_EQ(image.width, 14);
  // With no key pixels the key stays white, even though the cross itself is white.
  EXPECT_EQ(image.keyColor, 0xFFFF);
  EXPECT_EQ(image.hasKeyPixels, 0);
  EXPECT_EQ(image.Row(0)[0], 0x001F);
  EXPECT_EQ(image.Row(4)[4], 0xFFFF);
  EXPECT_EQ(image.Row(4)[10], 0xFFFF);
  EXPECT_EQ(image.Row(4)[11], 0xFFFF);
  EXPECT_EQ(image.Row(4)[12], 0x001F);
}

TEST_F(SoftImageTest, WithoutUpperMemoryAnImageStaysEmpty) {
  std::vector<void*> blocks;
  StartCapture();
  while (void* block = UpperMalloc(1 << 20)) blocks.push_back(block);
  while (void* block = UpperMalloc(1024)) blocks.push_back(block);
  RgbaImage picture;
  Fill(picture, 4, 4, 0xFFFFFFFF);
  SoftImage image;
  EXPECT_FALSE(ConvertToSoftImage(image, picture, 0, nullptr));
  EXPECT_NE(EndCapture().find("Out of memory\n"), std::string::npos);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
  // Given back so that later tests have upper memory.
  for (void* block : blocks) UpperFree(block);
}

}  // namespace

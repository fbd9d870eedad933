/*
 * Checks how SizeImage keeps and clears its buffer, and which byte of a key MatchesColorKey
 * compares with which channel.
 */
#include "desktop/image/rgba_image.h"

#include <gtest/gtest.h>

namespace {

TEST(RgbaImage, SizingZeroesAndNeverShrinksTheBuffer) {
  RgbaImage image;
  ASSERT_TRUE(SizeImage(image, 4, 2));
  // Capacity counts bytes: 4 * 2 pixels of four bytes each is 32.
  EXPECT_EQ(image.capacity, 32);
  image.pixels[31] = 9;
  const uint8_t* buffer = image.pixels;
  ASSERT_TRUE(SizeImage(image, 2, 2));
  EXPECT_EQ(image.pixels, buffer);
  EXPECT_EQ(image.capacity, 32);
  EXPECT_EQ(image.width, 2);
  ASSERT_TRUE(SizeImage(image, 4, 2));
  EXPECT_EQ(image.pixels[31], 0);
  ASSERT_TRUE(SizeImage(image, 5, 2));
  EXPECT_EQ(image.capacity, 40);
}

TEST(RgbaImage, NegativeSizeEmptiesTheImage) {
  RgbaImage image;
  ASSERT_TRUE(SizeImage(image, 3, 3));
  // A failed size also releases the buffer.
  EXPECT_FALSE(SizeImage(image, -1, 3));
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_EQ(image.capacity, 0);
}

TEST(RgbaImage, KeyMatchesOnlyItsOwnColour) {
  // The key holds red in its low byte and blue in its high byte.
  EXPECT_TRUE(MatchesColorKey(0x8000FF, 0xFF, 0x00, 0x80));
  EXPECT_FALSE(MatchesColorKey(0x8000FF, 0x80, 0x00, 0xFF));
  EXPECT_TRUE(MatchesColorKey(0, 0, 0, 0));
  EXPECT_FALSE(MatchesColorKey(kNoColorKey, 0xFF, 0xFF, 0xFF));
}

}  // namespace

#include "desktop/image/alpha_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "desktop/image/anim_strip.h"
#include "desktop/image/mask_collision.h"
#include "desktop/image/sprite_texture.h"

namespace {

// A sprite built the way a load builds it, with its mask.
struct Sprite {
  RgbaImage texture;
  std::vector<uint8_t> mask;
  AlphaMaskView view;

  // rows: the picture top-down, '#' solid, '.' clear.
  explicit Sprite(const std::vector<const char*>& rows) {
    RgbaImage image;
    const int32_t w = static_cast<int32_t>(std::strlen(rows[0]));
    const int32_t h = static_cast<int32_t>(rows.size());
    EXPECT_TRUE(SizeImage(image, w, h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) image.PixelAt(x, y)[3] = rows[y][x] == '#' ? 200 : 0;
    EXPECT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, {}, texture));
    mask.resize(static_cast<size_t>(texture.width * texture.height));
    CopyAlphaMask(texture, mask.data());
    view = {mask.data(), texture.width, texture.height, w, h};
  }
};

TEST(AlphaMask, FollowsTheTextureRowsAndMapsScreenPoints) {
  const Sprite sprite({"#..",  //
                       "...",  //
                       "..#"});
  // Texture row 0 is the picture's bottom row.
  EXPECT_EQ(sprite.mask[2], 200);
  EXPECT_EQ(sprite.mask[2 * 4 + 0], 200);
  EXPECT_EQ(sprite.mask[0], 0);
  // Drawn at (10, 20): the top-left pixel is at the screen point (10, 20).
  EXPECT_TRUE(MaskSolidAt(sprite.view, 10, 20, 10, 20));
  EXPECT_TRUE(MaskSolidAt(sprite.view, 10, 20, 12, 22));
  EXPECT_FALSE(MaskSolidAt(sprite.view, 10, 20, 11, 20));
  // Points outside the picture are never solid, inside the texture or not.
  EXPECT_FALSE(MaskSolidAt(sprite.view, 10, 20, 13, 22));
  EXPECT_FALSE(MaskSolidAt(sprite.view, 10, 20, 10, 19));
  EXPECT_FALSE(MaskSolidAt(sprite.view, 10, 20, 9, 20));
  EXPECT_FALSE(MaskSolidAt(sprite.view, 10, 20, 10, 23));
}

TEST(AlphaMask, SizesBeyondTheMaskReadNothingOutsideIt) {
  const Sprite sprite({"##", "##"});
  AlphaMaskView wrong = sprite.view;
  wrong.imageWidth = 1000;  // as a stale size would claim
  wrong.imageHeight = 1000;
  // Only the texels the mask holds answer; the claimed rest is clear.
  for (int64_t py = 0; py < 1000; py += 3)
    for (int64_t px = 0; px < 1000; px += 3) {
      const bool inMask = px < 2 && 999 - py < 2;
      EXPECT_EQ(MaskSolidAt(wrong, 0, 0, px, py), inMask) << px << ", " << py;
    }
  AlphaMaskView none;
  EXPECT_FALSE(MaskSolidAt(none, 0, 0, 0, 0));
}

TEST(AlphaMask, OverlapNeedsAPointSolidInBoth) {
  const Sprite ring({"###",  //
                     "#.#",  //
                     "###"});
  const Sprite dot({"#"});
  // The dot at the ring's hole: nothing; on its edge: a hit.
  EXPECT_FALSE(MasksOverlap(ring.view, 0, 0, dot.view, 1, 1, 1, 1, 2, 2));
  EXPECT_TRUE(MasksOverlap(ring.view, 0, 0, dot.view, 2, 1, 2, 1, 3, 2));
  // An empty rectangle (sprites that only touch) has no point.
  EXPECT_FALSE(MasksOverlap(ring.view, 0, 0, dot.view, 3, 0, 3, 0, 3, 1));
  // The odd rows and columns are reached by the later passes.
  const Sprite solid({"####", "####", "####", "####"});
  const Sprite corner({"....", "....", "....", "...#"});
  EXPECT_TRUE(MasksOverlap(solid.view, 0, 0, corner.view, 0, 0, 0, 0, 4, 4));
}

TEST(AnimStrip, FramesLieRowByRow) {
  StripFrame frame;
  ASSERT_TRUE(FindStripFrame(256, 64, 64, 32, 5, frame));
  EXPECT_EQ(frame.column, 1);
  EXPECT_EQ(frame.row, 1);
  EXPECT_EQ(frame.x, 64);
  EXPECT_EQ(frame.y, 32);
  ASSERT_TRUE(FindStripFrame(288, 672, 48, 48, 83, frame));
  EXPECT_EQ(frame.x, 240);
  EXPECT_EQ(frame.y, 624);
}

TEST(AnimStrip, FramesOutsideTheStripAreNone) {
  StripFrame frame;
  struct Case {
    int32_t w, h, fw, fh, k;
  };
  for (const Case& c : {Case{256, 64, 64, 32, 8}, Case{256, 64, 64, 32, -1}, Case{256, 64, 0, 32, 0},
                        Case{256, 64, 64, 0, 0}, Case{256, 64, -64, 32, 0}, Case{256, 64, 300, 32, 0},
                        Case{256, 64, 64, 65, 0}, Case{0, 0, 1, 1, 0}})
    EXPECT_FALSE(FindStripFrame(c.w, c.h, c.fw, c.fh, c.k, frame))
        << c.w << "x" << c.h << " frames " << c.fw << "x" << c.fh << " #" << c.k;
}

// A 4 x 4 strip of 2 x 2 frames: frame k's own pixels are those marked
// with its number; frames 1 and 2 are empty.
TEST(MaskCollision, FramesInLaterRowsAreFoundAndTestedAlone) {
  const Sprite strip({"#...",  //
                      "....",  //
                      "..##",  //
                      ".###"});
  const CollisionSprite frames{strip.view, 2, 2};
  const Sprite dot({"#"});
  const CollisionSprite whole{dot.view};
  // Frame 0 has its pixel at its top-left; frame 3 (row 1, column 1) is
  // solid; frame 2 (row 1, column 0) only at its bottom-right.
  EXPECT_TRUE(FramesCollide(frames, 0, 10, 10, whole, 0, 10, 10));
  EXPECT_FALSE(FramesCollide(frames, 0, 10, 10, whole, 0, 11, 11));
  EXPECT_TRUE(FramesCollide(frames, 3, 10, 10, whole, 0, 11, 11));
  EXPECT_TRUE(FramesCollide(frames, 2, 10, 10, whole, 0, 11, 11));
  EXPECT_FALSE(FramesCollide(frames, 2, 10, 10, whole, 0, 10, 10));
  EXPECT_FALSE(FramesCollide(frames, 1, 10, 10, frames, 3, 10, 10));
  EXPECT_TRUE(FramesCollide(frames, 3, 10, 10, frames, 3, 11, 9));
  EXPECT_FALSE(FramesCollide(frames, 3, 10, 10, frames, 3, 12, 10));  // touching
  EXPECT_FALSE(FramesCollide(frames, 4, 10, 10, whole, 0, 10, 10));   // no frame 4
  EXPECT_TRUE(ImagesCollide(strip.view, 0, 0, dot.view, 3, 3));
  EXPECT_FALSE(ImagesCollide(strip.view, 0, 0, dot.view, 4, 3));
}

}  // namespace

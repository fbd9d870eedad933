#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/collision_commands.h"
#include "desktop/image/read_image_file.h"
#include "desktop/sprite_commands.h"
#include "tests/desktop/drawing_fixture.h"

namespace {

using Rows = std::vector<std::string>;

class CollisionTest : public DrawingFixture {
 protected:
  void Load(int32_t n, const Rows& rows, const std::string& name, int32_t fw = 0, int32_t fh = 0) {
    const std::string path = WritePicture(name, rows);
    ASSERT_EQ(fw == 0 ? LOADSPRITE(path.c_str(), n) : LOADFRAMESTRIP(path.c_str(), n, fw, fh), 1.0);
  }
};

TEST_F(CollisionTest, SolidSpritesCollideOnlyWhenTheyShareAPixel) {
  Load(1, Rows(32, std::string(32, 'W')), "a.bmp");
  Load(2, Rows(32, std::string(32, 'R')), "b.bmp");
  struct Case {
    double x2, y2, hit;
  };
  for (const Case& c : {Case{31, 0, 1}, Case{32, 0, 0}, Case{-31, 0, 1}, Case{-32, 0, 0},
                        Case{0, 31, 1}, Case{0, 32, 0}, Case{31, -31, 1}, Case{32, 31, 0},
                        Case{5, 7, 1}}) {
    EXPECT_EQ(SPRITESCOLLIDE(1, 0, 0, 2, c.x2, c.y2), c.hit) << c.x2 << ", " << c.y2;
    EXPECT_EQ(SPRITESCOLLIDE(2, c.x2, c.y2, 1, 0, 0), c.hit) << c.x2 << ", " << c.y2;
  }
  EXPECT_EQ(SPRITESCOLLIDE(1, 100.9, 0, 2, 131.9, 0), 1.0);  // positions truncated
}

TEST_F(CollisionTest, KeyColouredAndFullyTransparentPixelsNeverCollide) {
  Load(3, {"W...", "W...", "W..."}, "left.bmp");
  Load(4, {"...W", "...W", "...W"}, "right.bmp");
  EXPECT_EQ(SPRITESCOLLIDE(3, 0, 0, 4, 0, 0), 0.0);  // same place: only keys overlap
  EXPECT_EQ(SPRITESCOLLIDE(3, 0, 0, 4, -3, 0), 1.0);
  // In a PNG, alpha 0 is clear whatever the colour, and alpha 1 is solid.
  Load(5, {"  a", "   "}, "faint.png");
  Load(6, {"WWW", "WWW"}, "solid.png");
  EXPECT_EQ(SPRITESCOLLIDE(5, 0, 0, 6, 0, 1), 0.0);
  EXPECT_EQ(SPRITESCOLLIDE(5, 0, 0, 6, 2, 0), 1.0);
  EXPECT_EQ(SPRITESCOLLIDE(5, 0, 0, 6, 3, 0), 0.0);
}

// A 4 x 2 strip of 2 x 2 frames: frame 0 clear, frame 1 solid.
const Rows kStrip = {"..WW", "..WW"};

TEST_F(CollisionTest, FramesCollideWithTheirOwnPixelsOnly) {
  Load(7, kStrip, "strip.bmp", 2, 2);
  Load(8, kStrip, "strip.bmp", 2, 2);
  // Frame 0 is clear, though frame 1's pixels lie right beside it.
  EXPECT_EQ(FRAMESCOLLIDE(7, 0, 0, 0, 8, 1, 0, 0), 0.0);
  EXPECT_EQ(FRAMESCOLLIDE(7, 0, 0, 0, 8, 1, 2, 0), 0.0);
  EXPECT_EQ(FRAMESCOLLIDE(7, 1, 0, 0, 8, 1, 1, 1), 1.0);
  EXPECT_EQ(FRAMESCOLLIDE(7, 1, 0, 0, 8, 1, 2, 0), 0.0);  // touching
  EXPECT_EQ(FRAMESCOLLIDE(7, 1, 10, 10, 8, 1, 9, 11), 1.0);
  // A sprite without a frame size is one frame, its whole image.
  Load(9, kStrip, "plain.bmp");
  EXPECT_EQ(FRAMESCOLLIDE(9, 0, 0, 0, 8, 1, 3, 0), 1.0);
  EXPECT_EQ(FRAMESCOLLIDE(9, 5, 0, 0, 8, 1, 0, 0), 0.0);  // only its solid pixels count
  EXPECT_EQ(FRAMESCOLLIDE(9, 0, 0, 0, 8, 1, 4, 0), 0.0);
}

TEST_F(CollisionTest, FramesOutsideTheStripAndBadNumbersCollideWithNothing) {
  const Rows solid(4, std::string(4, 'W'));
  Load(10, solid, "s.bmp", 2, 2);
  Load(11, solid, "wide.bmp", 8, 2);  // frames wider than the image
  Load(12, solid, "flat.bmp", 2, 0);
  Load(13, solid, "whole.bmp");
  EXPECT_EQ(FRAMESCOLLIDE(10, 3, 0, 0, 13, 0, 0, 0), 1.0);
  for (double k : {-1.0, 4.0, 1e12, std::nan("")}) {
    EXPECT_EQ(FRAMESCOLLIDE(10, k, 0, 0, 13, 0, 0, 0), 0.0) << k;
    EXPECT_EQ(FRAMESCOLLIDE(13, 0, 0, 0, 10, k, 0, 0), 0.0) << k;
  }
  EXPECT_EQ(FRAMESCOLLIDE(11, 0, 0, 0, 13, 0, 0, 0), 0.0);
  EXPECT_EQ(FRAMESCOLLIDE(12, 0, 0, 0, 13, 0, 0, 0), 0.0);
  for (double n : {-1.0, 65536.0, 1e12}) {
    EXPECT_EQ(SPRITESCOLLIDE(n, 0, 0, 13, 0, 0), 0.0) << n;
    EXPECT_EQ(FRAMESCOLLIDE(13, 0, 0, 0, n, 0, 0, 0), 0.0) << n;
  }
  EXPECT_EQ(SPRITESCOLLIDE(13, 0, 0, 14, 0, 0), 0.0);  // 14 was never loaded
  // Far-away positions do not overflow into a hit.
  EXPECT_EQ(SPRITESCOLLIDE(13, 2147483647, 0, 13, -2147483647.0, 0), 0.0);
}

TEST_F(CollisionTest, MasksAreReadOnceAndFollowTheTexture) {
  Load(15, {"WW", "WW"}, "small.bmp");
  EXPECT_EQ(SPRITESCOLLIDE(15, 0, 0, 15, 1, 1), 1.0);
  const uint8_t* mask = renderer->alphaCache[15];
  ASSERT_NE(mask, nullptr);
  // Reading a mask leaves the bound texture alone.
  renderer->BindSpriteTexture(15, -1, false, nullptr);
  Load(16, {"W"}, "dot.bmp");
  renderer->BindSpriteTexture(15, -1, false, nullptr);
  EXPECT_EQ(SPRITESCOLLIDE(16, 0, 0, 15, 0, 0), 1.0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), renderer->spriteTextures[15].texture);
  EXPECT_EQ(renderer->alphaCache[15], mask);

  // The texture grows under the slot (as a grab does): the mask is read
  // anew instead of being read past its end.
  RgbaImage image;
  ASSERT_TRUE(ReadImageFile(image, WritePicture("big.bmp", Rows(40, std::string(40, 'W'))).c_str(),
                            kDefaultSpriteKey));
  ASSERT_TRUE(renderer->UploadSpriteTexture(image, 0, 0, 0, 0, &renderer->spriteTextures[15].texture,
                                            nullptr, false, false));
  SpriteRecord& record = renderer->sprites[15];
  record.imageWidth = record.imageHeight = 40;
  record.textureWidth = record.textureHeight = 64;
  EXPECT_EQ(SPRITESCOLLIDE(15, 0, 0, 16, 39, 39), 1.0);

  LOADSPRITE(WritePicture("dot2.bmp", {"W"}).c_str(), 15);  // a reload drops the mask
  EXPECT_EQ(renderer->alphaCache[15], nullptr);
}

TEST(RectsOverlap, EdgesTouchingCountAndSizesMayBeNegative) {
  struct Case {
    double r[8];
    double hit;
  };
  for (const Case& c : {Case{{0, 0, 10, 10, 10, 0, 5, 5}, 1}, Case{{0, 0, 10, 10, 10.5, 0, 5, 5}, 0},
                        Case{{10, 10, -5, -5, 0, 0, 6, 6}, 1}, Case{{10, 10, -5, -5, 0, 0, 4.9, 6}, 0},
                        Case{{0, 0, 10, 10, 0, 10, 1, 1}, 1}, Case{{0, 0, 10, 10, 0, -1.5, 1, 1}, 0},
                        Case{{0, 0, 0, 0, 0, 0, 0, 0}, 1}}) {
    EXPECT_EQ(RECTSOVERLAP(c.r[0], c.r[1], c.r[2], c.r[3], c.r[4], c.r[5], c.r[6], c.r[7]), c.hit)
        << c.r[0] << " " << c.r[1] << " " << c.r[2] << " " << c.r[3] << " / " << c.r[4] << " "
        << c.r[5] << " " << c.r[6] << " " << c.r[7];
  }
}

}  // namespace

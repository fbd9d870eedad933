// Pixel collisions of the handheld's sprites: the engine's one collision
// rule over the RGB565 pixels and key, read in place.
#include "handheld/graphics/soft_image_collisions.h"
#include "tests/handheld_graphics/graphics_fixture.h"

namespace {

constexpr uint32_t kWhite = kOpaque | 0xFFFFFF;
constexpr uint32_t kRed = kOpaque | 0x0000FF;

class CollisionsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // 10 x 10: solid red; white without transparent pixels; red with a
    // transparent left half.
    ASSERT_TRUE(LoadPicture(1, 10, 10, [](int32_t, int32_t) { return kRed; }));
    ASSERT_TRUE(LoadPicture(2, 10, 10, [](int32_t, int32_t) { return kWhite; }));
    ASSERT_TRUE(LoadPicture(3, 10, 10, [](int32_t x, int32_t) { return x < 5 ? 0u : kRed; }));
  }
};

TEST_F(CollisionsTest, OnlyTheOverlapCounts) {
  const struct {
    int32_t a, ax, ay, b, bx, by;
    bool hit;
  } cases[] = {
      {1, 0, 0, 2, 9, 9, true},     // one shared pixel
      {1, 0, 0, 2, 10, 0, false},   // touching sides
      {1, 0, 0, 2, 10, 10, false},  // touching corners
      {1, 0, 0, 3, 5, 0, false},    // b's transparent half over a
      {1, 0, 0, 3, 4, 0, true},     // b's first solid column at a's last
      {3, 0, 0, 3, 0, 0, true},
      {1, 0, 0, 99, 0, 0, false},   // never loaded
      {1, 0, 0, -1, 0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(R().SpritesCollide(c.a, c.ax, c.ay, c.b, c.bx, c.by), c.hit)
        << c.a << "@" << c.ax << "," << c.ay << " " << c.b << "@" << c.bx << "," << c.by;
    EXPECT_EQ(R().SpritesCollide(c.b, c.bx, c.by, c.a, c.ax, c.ay), c.hit) << "swapped";
  }
}

// A picture without transparent pixels is solid everywhere, its white
// included, whichever side it is on.
TEST_F(CollisionsTest, APictureWithoutTransparencyIsSolidOnEitherSide) {
  EXPECT_TRUE(R().SpritesCollide(3, 0, 0, 2, 5, 0));
  EXPECT_TRUE(R().SpritesCollide(2, 5, 0, 3, 0, 0));
}

TEST_F(CollisionsTest, FramesCollideByTheirOwnPixelsOnly) {
  // Strip 4: two 10 x 10 frames side by side, frame 0 solid, frame 1
  // transparent.
  ASSERT_TRUE(LoadPicture(4, 20, 10, [](int32_t x, int32_t) { return x < 10 ? kRed : 0u; }));
  R().SetAnimFrameSize(4, 10, 10);
  EXPECT_TRUE(R().AnimFramesCollide(4, 0, 0, 0, 1, 0, 5, 5));
  EXPECT_FALSE(R().AnimFramesCollide(4, 1, 0, 0, 1, 0, 5, 5));
  // The rest of the strip overlaps sprite 1, frame 1's pixels do not.
  EXPECT_FALSE(R().AnimFramesCollide(4, 1, 0, 0, 1, 0, 10, 0));
  // A sprite without a frame size is one frame, its whole picture.
  EXPECT_TRUE(R().AnimFramesCollide(1, 0, 0, 0, 1, 7, 5, 5));
  // Frames outside the strip collide with nothing.
  for (int32_t k : {-1, 2, 100}) EXPECT_FALSE(R().AnimFramesCollide(4, k, 0, 0, 1, 0, 0, 0)) << k;
  R().SetAnimFrameSize(4, 30, 10);
  EXPECT_FALSE(R().AnimFramesCollide(4, 0, 0, 0, 1, 0, 0, 0));
}

// The image forms: explicit frame rectangles, and the pixel test, which
// finds nothing in an empty rectangle even for two solid pictures.
TEST_F(CollisionsTest, TheImageFormsFollowTheSameRule) {
  const SoftImage& solid = R().SpriteImage(1);
  const SoftImage& white = R().SpriteImage(2);
  const SoftImage& half = R().SpriteImage(3);
  EXPECT_FALSE(TestPixelOverlap(solid, 0, 0, white, 10, 0, 10, 10, 0, 10));
  EXPECT_TRUE(TestPixelOverlap(solid, 0, 0, white, 9, 0, 9, 10, 0, 10));
  EXPECT_TRUE(SoftImagesCollide(half, 0, 0, white, 5, 5));
  // Half's right half as a 5 x 10 frame at (0, 0) against solid at (4, 0).
  EXPECT_TRUE(SoftFramesCollide(half, 0, 0, 5, 0, 5, 10, solid, 4, 0, 0, 0, 10, 10));
  // Its left (transparent) half: nothing, though the rest of half overlaps.
  EXPECT_FALSE(SoftFramesCollide(half, 0, 0, 0, 0, 5, 10, solid, 0, 0, 0, 0, 10, 10));
  // Frames reaching past their picture read nothing outside it.
  EXPECT_FALSE(SoftFramesCollide(half, 0, 0, 8, 8, 50, 50, solid, 2, 2, 0, 0, 10, 10));
}

TEST_F(CollisionsTest, AGrabOutsideTheAreaIsAllTransparent) {
  ASSERT_EQ(R().GrabScreenToSprite(5, -40, 0, 20, 20), 1);
  EXPECT_FALSE(R().SpritesCollide(5, 0, 0, 1, 0, 0));
}

}  // namespace

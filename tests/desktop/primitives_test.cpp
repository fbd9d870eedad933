/*
 * Tests the drawing commands on the offscreen surface of SurfaceFixture: dots, lines, rectangles,
 * pixel reads and polygons, and how they meet the blend mode, the key colour, sprites and the GL
 * state left behind. Mask(left, top, width, height, colour) returns one string per row, with '#'
 * where a pixel has that colour. Pixel and AlphaAt read single pixels back, and Clear and
 * Renderer().SetBlendMode set the stage between draws.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/blit_commands.h"
#include "desktop/primitive_commands.h"
#include "desktop/renderer/polygon_vertex.h"
#include "desktop/sprite_commands.h"
#include "tests/desktop/surface_fixture.h"

namespace {

// Pixel(...) & 0xFF is read as the red channel below, so 0x0000FF is full red.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
// The key colour: drawn with alpha 0 and cut by the alpha test.
constexpr uint32_t kKey = 0x8000FF;

using Rows = std::vector<std::string>;

class PrimitivesTest : public SurfaceFixture {};

TEST_F(PrimitivesTest, ADotSetsExactlyItsPixel) {
  DRAWDOT(5, 7, kRed);
  // The mask starts at (3, 5), so the dot at (5, 7) is row 2, column 2.
  EXPECT_EQ(Mask(3, 5, 5, 5, kRed), (Rows{".....", ".....", "..#..", ".....", "....."}));
  DRAWDOT(10.7, 20.6, kWhite);  // shifted by 0.375 into (11.075, 20.975)
  EXPECT_EQ(Pixel(11, 20), kWhite);
  EXPECT_EQ(AlphaAt(11, 20), 255);
}

TEST_F(PrimitivesTest, LinesIncludeBothEndPoints) {
  PLOTLINE(2, 1, 6, 1, kRed);  // left to right
  PLOTLINE(6, 3, 2, 3, kRed);  // right to left
  PLOTLINE(1, 5, 1, 7, kRed);  // down
  PLOTLINE(4, 6, 4, 6, kRed);  // a single pixel
  // Nine rows of eight, from (0, 0): both end points of each line are set.
  EXPECT_EQ(Mask(0, 0, 8, 9, kRed), (Rows{
                                         "........",
                                         "..#####.",
                                         "........",
                                         "..#####.",
                                         "........",
                                         ".#......",
                                         ".#..#...",
                                         ".#......",
                                         "........",
                                     }));
}

TEST_F(PrimitivesTest, ADiagonalLineSetsOnePixelPerStep) {
  PLOTLINE(0, 0, 4, 4, kRed);
  // Five pixels for a step of 4 in x and y, each on the diagonal.
  EXPECT_EQ(Mask(0, 0, 6, 6, kRed),
            (Rows{"#.....", ".#....", "..#...", "...#..", "....#.", "......"}));
}

TEST_F(PrimitivesTest, RectanglesWithNegativeSizesReachBackFromTheirCorner) {
  struct Case {
    float x, y, w, h;
    // For x 10 and width -5 the pixels run from 6 to 10: five columns that end at the corner.
    int32_t left, top, right, bottom;  // inclusive pixels
  };
  const Case cases[] = {
      {10, 10, 5, 3, 10, 10, 14, 12},
      {10, 10, -5, 3, 6, 10, 10, 12},
      {10, 10, 5, -3, 10, 8, 14, 10},
      {10, 10, -5, -3, 6, 8, 10, 10},
      {10.2f, 10.7f, 1, 1, 11, 11, 11, 11},  // shifted: 10.575 .. 11.575, 11.075 .. 12.075
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
    // Each case starts from a cleared surface, so no pixel of the last case is counted.
    Clear(0);
    FILLRECTANGLE(c.x, c.y, c.w, c.h, kRed);
    // The window runs 2..19 across and 4..17 down. It holds every case with a margin, so a pixel
    // set outside a rectangle fails as well.
    for (int32_t y = 4; y < 18; ++y) {
      for (int32_t x = 2; x < 20; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        ASSERT_EQ(Pixel(x, y), inside ? kRed : 0u) << x << ", " << y;
      }
    }
  }
}

TEST_F(PrimitivesTest, TheKeyColourIsWrittenWithAlphaZeroAndLeavesBlendedPicturesAlone) {
  DRAWDOT(3, 3, kKey);
  EXPECT_EQ(Pixel(3, 3), kKey);
  EXPECT_EQ(AlphaAt(3, 3), 0);
  // A pixel read answers the key colour even though its alpha is 0.
  EXPECT_EQ(READPIXEL(3, 3), static_cast<double>(kKey));

  Clear(0x404040);
  // With blend mode -1 a key-coloured rectangle leaves the background 0x404040 as it was.
  Renderer().SetBlendMode(-1.0f);
  FILLRECTANGLE(0, 0, 4, 4, kKey);
  EXPECT_EQ(Pixel(1, 1), 0x404040u);
}

TEST_F(PrimitivesTest, BlendedRectanglesUseTheOpacityAsAlpha) {
  Clear(0x404040);
  Renderer().SetBlendMode(0.5f);  // additive, alpha 127
  FILLRECTANGLE(0, 0, 4, 4, kWhite);
  EXPECT_EQ(Pixel(1, 1), 0xBFBFBFu);  // 0x40 + 255 * 127 / 255
  // At 0.0 the fill is opaque again: alpha 255.
  Renderer().SetBlendMode(0.0f);
  FILLRECTANGLE(0, 0, 4, 4, kWhite);
  EXPECT_EQ(AlphaAt(1, 1), 255);
  // The primitive put back the colour sprites are drawn with.
  GLfloat colour[4];
  // The current colour is back to white, with alpha 1, and the alpha test is on.
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(PrimitivesTest, ReadPixelAnswersTheColourOrZeroOffTheScreen) {
  DRAWDOT(0, 0, kRed);
  DRAWDOT(319, 239, 0x123456);
  EXPECT_EQ(READPIXEL(0, 0), static_cast<double>(kRed));
  // A fraction is cut down to its pixel: (0.9, 0.9) reads pixel (0, 0).
  EXPECT_EQ(READPIXEL(0.9, 0.9), static_cast<double>(kRed));
  EXPECT_EQ(READPIXEL(319, 239), static_cast<double>(0x123456));
  // Negative, past the edge, huge or NaN coordinates all answer 0 on either axis.
  for (double outside : {-1.0, 320.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(READPIXEL(outside, 0), 0.0);
    EXPECT_EQ(READPIXEL(0, outside), 0.0);
  }
}

TEST_F(PrimitivesTest, PolygonsRunningCounterClockwiseAreFilled) {
  // -1 draws untextured. The fill covers 10..19 on each axis, so (20, 20) and (9, 15) stay empty.
  BEGINPOLYGON(-1);
  ADDPOLYVERTEX(10, 10, 0, 0, kRed);
  ADDPOLYVERTEX(10, 20, 0, 0, kRed);
  ADDPOLYVERTEX(20, 20, 0, 0, kRed);
  ADDPOLYVERTEX(20, 10, 0, 0, kRed);
  FINISHPOLYGON();
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(19, 19), kRed);
  EXPECT_EQ(Pixel(20, 20), 0u);
  EXPECT_EQ(Pixel(9, 15), 0u);

  Clear(0);
  BEGINPOLYGON(-1);
  // The same square in reverse order is clockwise on the screen and is culled.
  const int32_t clockwise[4][2] = {{20, 10}, {20, 20}, {10, 20}, {10, 10}};
  for (const auto& v : clockwise) ADDPOLYVERTEX(v[0], v[1], 0, 0, kRed);
  FINISHPOLYGON();  // clockwise on the screen: culled
  EXPECT_EQ(Mask(8, 8, 14, 14, kRed), Rows(14, std::string(14, '.')));
}

TEST_F(PrimitivesTest, PolygonColoursAreInterpolatedAndTheListIsKept) {
  BEGINPOLYGON(-1);
  ADDPOLYVERTEX(0, 0, 0, 0, 0x000000);
  ADDPOLYVERTEX(0, 10, 0, 0, 0x000000);
  ADDPOLYVERTEX(100, 10, 0, 0, 0x0000FF);
  ADDPOLYVERTEX(100, 0, 0, 0, 0x0000FF);
  FINISHPOLYGON();
  // Black at x 0 and red at x 100, so x 50 lands near half of 255, between 100 and 155.
  const uint32_t middle = Pixel(50, 5) & 0xFF;
  EXPECT_GT(middle, 100u);
  EXPECT_LT(middle, 155u);
  EXPECT_LT(Pixel(2, 5) & 0xFF, Pixel(97, 5) & 0xFF);

  // Drawn again, additively, without starting a new polygon.
  Renderer().SetBlendMode(1.0f);
  // Redraws the kept list additively, which brightens the middle by more than 100.
  FINISHPOLYGON();
  EXPECT_GT(Pixel(50, 5) & 0xFF, middle + 100);
  // The list still holds its four vertices after two draws.
  EXPECT_EQ(PolygonVertexList.count, 4);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(PrimitivesTest, ATexturedPolygonShowsItsSpritesImage) {
  // 4 x 2: the top row red, the bottom row green, the right column keyed.
  const std::string path = WriteBmp("quad.bmp", 4, 2, [](int32_t x, int32_t y) {
    return x == 3 ? kKey : (y == 0 ? kRed : 0x00FF00);
  });
  // LOADSPRITE answers 1.0 once the BMP is in slot 4.
  ASSERT_EQ(LOADSPRITE(BasicString(path.c_str()), 4), 1.0);
  // Smoothing is off, so each texel's own colour is what the test expects.
  SETSMOOTHING(0);
  BEGINPOLYGON(4);
  ADDPOLYVERTEX(0, 0, 0, 0, kWhite);
  // Texture coordinates run in texels (0..4 by 0..2) over 40 by 20 pixels, ten pixels a texel.
  // Thus x 35 is in column 3, the keyed one, and x 45 is outside the polygon.
  ADDPOLYVERTEX(0, 20, 0, 2, kWhite);
  ADDPOLYVERTEX(40, 20, 4, 2, kWhite);
  ADDPOLYVERTEX(40, 0, 4, 0, kWhite);
  FINISHPOLYGON();
  EXPECT_EQ(Pixel(5, 5), kRed);
  EXPECT_EQ(Pixel(5, 15), 0x00FF00u);
  EXPECT_EQ(Pixel(35, 5), 0u);  // the keyed column fails the alpha test
  EXPECT_EQ(Pixel(45, 5), 0u);
}

// Drawn again after a sprite went through the blit path, the polygon still
// takes its vertex colours: white texels times red are red.
TEST_F(PrimitivesTest, APolygonDrawnAgainAfterASpriteKeepsItsVertexColours) {
  const std::string path = WriteBmp("white.bmp", 4, 4, [](int32_t, int32_t) { return kWhite; });
  ASSERT_EQ(LOADSPRITE(BasicString(path.c_str()), 4), 1.0);
  BEGINPOLYGON(4);
  ADDPOLYVERTEX(0, 0, 0, 0, kRed);
  ADDPOLYVERTEX(0, 20, 0, 4, kRed);
  ADDPOLYVERTEX(20, 20, 4, 4, kRed);
  ADDPOLYVERTEX(20, 0, 4, 0, kRed);
  FINISHPOLYGON();
  EXPECT_EQ(Pixel(10, 10), kRed);

  // The sprite is blitted at (100, 100), going through the blit path between the two polygon
  // draws.
  BLITSPRITE(4, 100, 100);
  EXPECT_EQ(Pixel(101, 101), kWhite);
  Clear(0);
  // A draw from the kept list, with no new BEGINPOLYGON, again gives red.
  FINISHPOLYGON();
  EXPECT_EQ(Pixel(10, 10), kRed);
}

TEST_F(PrimitivesTest, KeyColouredVerticesAreCutByTheAlphaTest) {
  BEGINPOLYGON(-1);
  ADDPOLYVERTEX(0, 0, 0, 0, kKey);
  ADDPOLYVERTEX(0, 10, 0, 0, kKey);
  ADDPOLYVERTEX(10, 10, 0, 0, kKey);
  FINISHPOLYGON();
  // Each vertex is key-coloured, so the alpha test cuts the whole triangle.
  EXPECT_EQ(Mask(0, 0, 12, 12, kKey), Rows(12, std::string(12, '.')));
}

TEST_F(PrimitivesTest, SpriteNumbersBeyondTheTableAreIgnored) {
  BEGINPOLYGON(-1);
  ADDPOLYVERTEX(0, 0, 0, 0, kRed);
  // 70000 is past the table: the list keeps its one vertex and no sprite is bound.
  BEGINPOLYGON(70000);
  EXPECT_EQ(PolygonVertexList.count, 1);
  EXPECT_EQ(engineSettings.renderer->boundSprite, -1);
  // A negative number starts a new untextured polygon, emptying the list to 0.
  BEGINPOLYGON(-7);  // any negative number is untextured
  EXPECT_EQ(PolygonVertexList.count, 0);
  EXPECT_EQ(engineSettings.renderer->boundSprite, -1);
}

}  // namespace

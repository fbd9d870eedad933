// Polygons, rotated and stretched frames, rotated sprites.

#include "desktop/renderer/polygon_vertex.h"
#include "desktop/screen_commands.h"
#include "tests/handheld_drawing/drawing_fixture.h"

namespace {

constexpr int32_t kRedColour = 0x0000FF;
constexpr int32_t kWhiteColour = 0xFFFFFF;

using PolygonTest = DrawingTest;

// Vertices run counter-clockwise on the screen (down the left side first),
// which the 2D cull rule keeps.
void Quad(SoftRenderer& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
  r.AddPolygonVertex(x0, y0, 0, 0, colour);
  r.AddPolygonVertex(x0, y1, 0, 0, colour);
  r.AddPolygonVertex(x1, y1, 0, 0, colour);
  r.AddPolygonVertex(x1, y0, 0, 0, colour);
}

TEST_F(PolygonTest, UntexturedPolygonTakesItsVertexColourUnblended) {
  renderer->SetBlendMode(0.5f);
  renderer->BeginPolygon(-1);
  Quad(*renderer, 10, 10, 60, 50, kRedColour);
  renderer->DrawPolygon();
  EXPECT_EQ(Pixel(30, 30), kRed);
  EXPECT_EQ(Pixel(5, 30), kBackdrop);
  EXPECT_EQ(Pixel(70, 30), kBackdrop);
  EXPECT_EQ(Pixel(30, 55), kBackdrop);
}

TEST_F(PolygonTest, TheListIsOneFanFromItsFirstVertex) {
  // Fewer than three vertices: nothing.
  renderer->BeginPolygon(-1);
  renderer->AddPolygonVertex(100, 100, 0, 0, kRedColour);
  renderer->AddPolygonVertex(100, 60, 0, 0, kRedColour);
  renderer->DrawPolygon();
  EXPECT_EQ(Drawn(), 0);
  // Five: (0, 1, 2), (0, 2, 3), (0, 3, 4) about the centre; the quarter
  // between the last and the first vertex stays empty.
  renderer->AddPolygonVertex(60, 100, 0, 0, kRedColour);
  renderer->AddPolygonVertex(100, 140, 0, 0, kRedColour);
  renderer->AddPolygonVertex(140, 100, 0, 0, kRedColour);
  renderer->DrawPolygon();
  EXPECT_EQ(Pixel(88, 88), kRed);
  EXPECT_EQ(Pixel(88, 112), kRed);
  EXPECT_EQ(Pixel(112, 112), kRed);
  EXPECT_EQ(Pixel(112, 88), kBackdrop);
}

TEST_F(PolygonTest, TexturedPolygonLeavesTheKeyedTexelsOut) {
  // Left half red, right half transparent.
  MakeSprite(7, 16, 16, [](int32_t x, int32_t) { return x < 8 ? 0x0000FFu : kClear; });
  renderer->BeginPolygon(7);
  renderer->AddPolygonVertex(40, 40, 0, 0, kWhiteColour);
  renderer->AddPolygonVertex(40, 72, 0, 16, kWhiteColour);
  renderer->AddPolygonVertex(72, 72, 16, 16, kWhiteColour);
  renderer->AddPolygonVertex(72, 40, 16, 0, kWhiteColour);
  renderer->DrawPolygon();
  EXPECT_NE(Pixel(46, 56), kBackdrop);
  EXPECT_EQ(Pixel(46, 56) >> 11, 31) << std::hex << Pixel(46, 56);
  EXPECT_EQ(Pixel(66, 56), kBackdrop);
}

// The front end must never read a freed sprite's pixels.
TEST_F(PolygonTest, FreeingTheBoundSpriteUnbindsIt) {
  MakeSprite(7, 16, 16, [](int32_t, int32_t) { return 0xFF0000u; });
  renderer->BeginPolygon(7);
  renderer->FreeSprite(7);
  EXPECT_EQ(renderer->boundSprite, -1);
  Quad(*renderer, 10, 10, 60, 50, kRedColour);
  renderer->DrawPolygon();
  EXPECT_EQ(Pixel(30, 30), kRed);
}

// A 96 x 96 strip of four 48 x 48 frames: red, green, blue, white; frame 0
// has a blue bottom half.
class FrameTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSprite(kStrip, 96, 96, [](int32_t x, int32_t y) -> uint32_t {
      const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
      const int32_t frame = x / 48 + 2 * (y / 48);
      if (frame == 0 && y >= 24) return 0xFF0000;
      return colours[frame];
    });
    renderer->SetAnimFrameSize(kStrip, 48, 48);
  }
  static constexpr int32_t kStrip = 9;
};

TEST_F(FrameTest, FrameThreeIsTheSecondColumnOfTheSecondRow) {
  renderer->DrawAnimFrameRotoZoom(kStrip, 3, 100, 100, 0, 1);
  EXPECT_EQ(Pixel(124, 124), kWhite);
  EXPECT_EQ(Pixel(102, 102), kWhite);
  EXPECT_EQ(Pixel(146, 146), kWhite);
  EXPECT_EQ(Pixel(90, 124), kBackdrop);
  EXPECT_EQ(Pixel(155, 124), kBackdrop);
}

TEST_F(FrameTest, FramesOutsideTheStripAndStripsWithoutFramesDrawNothing) {
  for (int32_t k : {-1, 4, 1000, INT32_MIN}) {
    renderer->DrawAnimFrameRotoZoom(kStrip, k, 100, 100, 30, 1);
    renderer->DrawAnimFrameStretched(kStrip, k, 100, 100, 60, 60);
  }
  renderer->SetAnimFrameSize(kStrip, 0, 0);
  renderer->DrawAnimFrameRotoZoom(kStrip, 0, 100, 100, 0, 1);
  renderer->DrawAnimFrameStretched(kStrip, 0, 100, 100, 60, 60);
  // A frame larger than the image.
  renderer->SetAnimFrameSize(kStrip, 200, 48);
  renderer->DrawAnimFrameRotoZoom(kStrip, 0, 100, 100, 0, 1);
  renderer->DrawAnimFrameRotoZoom(-1, 0, 100, 100, 0, 1);
  renderer->DrawAnimFrameRotoZoom(70000, 0, 100, 100, 0, 1);
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(FrameTest, PositiveAnglesTurnCounterClockwiseAndZoomScalesAboutTheCentre) {
  // Frame 0: red top half, blue bottom half. A quarter turn counter-clockwise
  // puts the top on the left.
  renderer->DrawAnimFrameRotoZoom(kStrip, 0, 100, 100, 90, 1);
  EXPECT_EQ(Pixel(112, 124), kRed);
  EXPECT_EQ(Pixel(136, 124), kBlue);
  Fill(kBackdrop);
  // Zoom 2 about the centre (124, 124): from 76 to 172.
  renderer->DrawAnimFrameRotoZoom(kStrip, 0, 100, 100, 0, 2);
  EXPECT_EQ(Pixel(80, 90), kRed);
  EXPECT_EQ(Pixel(168, 160), kBlue);
  EXPECT_EQ(Pixel(72, 124), kBackdrop);
  EXPECT_EQ(Pixel(176, 124), kBackdrop);
}

TEST_F(FrameTest, StretchedFrameFillsItsRectangleAndAMirroredOneIsCulled) {
  renderer->DrawAnimFrameStretched(kStrip, 3, 10, 10, 96, 48);
  EXPECT_EQ(Pixel(11, 11), kWhite);
  EXPECT_EQ(Pixel(104, 56), kWhite);
  EXPECT_EQ(Pixel(110, 30), kBackdrop);
  EXPECT_EQ(Pixel(50, 62), kBackdrop);
  Fill(kBackdrop);
  renderer->DrawAnimFrameStretched(kStrip, 3, 110, 10, -96, 48);
  renderer->DrawAnimFrameStretched(kStrip, 3, 10, 110, 96, -48);
  EXPECT_EQ(Drawn(), 0);
}

TEST_F(PolygonTest, RotatedSpriteTurnsAboutItsCentreAndFollowsTheBlendLevel) {
  MakeSprite(3, 20, 10, [](int32_t, int32_t) { return 0x00FF00u; });
  renderer->DrawSpriteRotoZoom(3, 50, 50, 0, 1);
  EXPECT_EQ(Pixel(60, 55), kGreen);
  EXPECT_EQ(Pixel(51, 51), kGreen);
  EXPECT_EQ(Pixel(46, 55), kBackdrop);
  EXPECT_EQ(Pixel(60, 45), kBackdrop);
  // A quarter turn: 10 wide and 20 high about the same centre.
  Fill(kBackdrop);
  renderer->DrawSpriteRotoZoom(3, 50, 50, 90, 1);
  EXPECT_EQ(Pixel(60, 47), kGreen);
  EXPECT_EQ(Pixel(52, 55), kBackdrop);
  // A negative zoom scales as its magnitude.
  Fill(kBackdrop);
  renderer->DrawSpriteRotoZoom(3, 50, 50, 30, 2);
  const std::vector<uint16_t> zoomTwo = Screen();
  Fill(kBackdrop);
  renderer->DrawSpriteRotoZoom(3, 50, 50, 30, -2);
  EXPECT_EQ(Screen(), zoomTwo);
  EXPECT_GT(Drawn(), 500);
  // Blended like any image.
  Fill(kBackdrop);
  renderer->SetBlendMode(-0.5f);
  renderer->DrawSpriteRotoZoom(3, 50, 50, 0, 1);
  EXPECT_EQ(Pixel(60, 55), MixRgb565(kBackdrop, kGreen, 127));
}

// The drawing area's extremes reach the front end unharmed: a very wide,
// one-row area, and an area whose corner moves the whole screen off the
// buffer's top-left.
TEST_F(PolygonTest, PolygonsStayInsideExtremeDrawingAreas) {
  SETDRAWAREA(0, 0, 65536, 1);
  renderer->BeginPolygon(-1);
  Quad(*renderer, 0, 0, 100, 1, kRedColour);
  renderer->DrawPolygon();
  for (int32_t y = 1; y < kScreenHeight; ++y) EXPECT_EQ(Pixel(50, y), kBackdrop) << y;

  Fill(kBackdrop);
  renderer->SetViewport(10, 20, 0, 0);
  renderer->BeginPolygon(-1);
  Quad(*renderer, -50, -50, 1000, 1000, kRedColour);
  renderer->DrawPolygon();
  EXPECT_EQ(Pixel(5, 100), kBackdrop);
  EXPECT_EQ(Pixel(100, 15), kBackdrop);
  EXPECT_EQ(Pixel(15, 25), kRed);
  EXPECT_EQ(Pixel(319, 239), kRed);
}

}  // namespace

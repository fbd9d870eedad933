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

// A textured polygon over the whole picture shows all of it: at its own
// size every texel in place, its last row and column too; at twice the
// size every texel doubled.
TEST_F(PolygonTest, TexturedPolygonShowsItsWholePicture) {
  auto texel = [](int32_t x, int32_t y) { return static_cast<uint16_t>(1 + 64 * y + x); };
  MakeSprite(7, 40, 30, [&](int32_t x, int32_t y) {
    const uint16_t p = texel(x, y);
    return static_cast<uint32_t>((p >> 11) << 3 | ((p >> 5) & 0x3F) << 10 | (p & 0x1F) << 19);
  });
  for (int32_t times : {1, 2, 3}) {
    Fill(kBackdrop);
    const int32_t w = 40 * times, h = 30 * times;
    renderer->BeginPolygon(7);
    renderer->AddPolygonVertex(20, 10, 0, 0, kWhiteColour);
    renderer->AddPolygonVertex(20, 10 + h, 0, 30, kWhiteColour);
    renderer->AddPolygonVertex(20 + w, 10 + h, 40, 30, kWhiteColour);
    renderer->AddPolygonVertex(20 + w, 10, 40, 0, kWhiteColour);
    renderer->DrawPolygon();
    int32_t wrong = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) wrong += Pixel(20 + x, 10 + y) != texel(x / times, y / times);
    EXPECT_EQ(wrong, 0) << times;
    EXPECT_EQ(Drawn(), w * h) << times;
  }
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

// Frame 3 at angle 0, zoom 1 is the strip's second column of its second
// row, every pixel of it in place.
TEST_F(FrameTest, FrameThreeIsTheSecondColumnOfTheSecondRow) {
  renderer->DrawAnimFrameRotoZoom(kStrip, 3, 100, 100, 0, 1);
  for (int32_t y = 99; y <= 148; ++y) {
    for (int32_t x = 99; x <= 148; ++x) {
      const bool inside = x >= 100 && x < 148 && y >= 100 && y < 148;
      ASSERT_EQ(Pixel(x, y), inside ? kWhite : kBackdrop) << x << "," << y;
    }
  }
}

// A strip of 3 x 2 frames of 40 x 30 (sizes no power of two divides)
// whose every texel names its frame and place: 1 + 2048 * frame + 64 * y + x.
class NumberedStripTest : public DrawingTest {
 protected:
  static constexpr int32_t kStrip = 12;
  static constexpr int32_t kW = 40;
  static constexpr int32_t kH = 30;
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSprite(kStrip, 3 * kW, 2 * kH, [](int32_t x, int32_t y) {
      return ColourOf(Texel(x / kW + 3 * (y / kH), x % kW, y % kH));
    });
    renderer->SetAnimFrameSize(kStrip, kW, kH);
  }
  static uint16_t Texel(int32_t frame, int32_t x, int32_t y) {
    return static_cast<uint16_t>(1 + 2048 * frame + 64 * y + x);
  }
  static uint32_t ColourOf(uint16_t p) {
    return static_cast<uint32_t>((p >> 11) << 3 | ((p >> 5) & 0x3F) << 10 | (p & 0x1F) << 19);
  }
  // The frame a drawn pixel came from, -1 for the backdrop.
  static int32_t FrameOf(uint16_t p) { return p == kBackdrop ? -1 : (p - 1) / 2048; }
  // Pixels drawn from another frame than k; how many were drawn at all.
  std::pair<int32_t, int32_t> Strays(int32_t k) {
    int32_t strays = 0, drawn = 0;
    for (uint16_t p : Screen()) {
      if (p == kBackdrop) continue;
      ++drawn;
      strays += FrameOf(p) != k;
    }
    return {strays, drawn};
  }
  // The area from (x, y) holds frame k with each texel repeated `times`.
  int32_t Misplaced(int32_t k, int32_t x0, int32_t y0, int32_t times) {
    int32_t wrong = 0;
    for (int32_t y = 0; y < kH * times; ++y)
      for (int32_t x = 0; x < kW * times; ++x)
        wrong += Pixel(x0 + x, y0 + y) != Texel(k, x / times, y / times);
    return wrong;
  }
};

// Unturned at zoom 1 and 2, and stretched to its own size and twice it, a
// frame is its texels in place, each repeated by the zoom; nothing else.
TEST_F(NumberedStripTest, UnturnedFramesAreTheirTexelsInPlace) {
  for (int32_t k = 0; k < 6; ++k) {
    Fill(kBackdrop);
    renderer->DrawAnimFrameRotoZoom(kStrip, k, 100, 100, 0, 1);
    EXPECT_EQ(Misplaced(k, 100, 100, 1), 0) << k;
    EXPECT_EQ(Drawn(), kW * kH) << k;
    Fill(kBackdrop);
    renderer->DrawAnimFrameRotoZoom(kStrip, k, 100, 100, 0, 2);
    EXPECT_EQ(Misplaced(k, 80, 85, 2), 0) << k;
    EXPECT_EQ(Drawn(), 4 * kW * kH) << k;
    Fill(kBackdrop);
    renderer->DrawAnimFrameStretched(kStrip, k, 10, 20, kW, kH);
    EXPECT_EQ(Misplaced(k, 10, 20, 1), 0) << k;
    EXPECT_EQ(Drawn(), kW * kH) << k;
    Fill(kBackdrop);
    renderer->DrawAnimFrameStretched(kStrip, k, 10, 20, 2 * kW, 2 * kH);
    EXPECT_EQ(Misplaced(k, 10, 20, 2), 0) << k;
    EXPECT_EQ(Drawn(), 4 * kW * kH) << k;
  }
}

// A frame turned by 0 at zoom 1, or stretched to its own size, draws the
// plain frame draw's pixels, smoothing asked for or not, for frames of 16
// and 13, and wider than tall or taller than wide, at whole positions (the
// plain draw truncates a fraction where the others round it up).
TEST_F(DrawingTest, FramesAtTheirOwnSizeDrawThePlainFramesPixels) {
  constexpr int32_t kStrip = 14;
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{16, 16}, Size{13, 13}, Size{16, 8}, Size{8, 16}, Size{13, 7}}) {
    const int32_t w = size.w, h = size.h;
    MakeSprite(kStrip, 3 * w, 2 * h, [w, h](int32_t x, int32_t y) {
      const int32_t frame = x / w + 3 * (y / h);
      return static_cast<uint32_t>(0x030201 * (1 + x % w + 17 * (y % h)) + 0x400000 * frame);
    });
    renderer->SetAnimFrameSize(kStrip, w, h);
    for (bool smoothing : {true, false}) {
      renderer->SetSmoothing(smoothing);
      int32_t differ = 0;
      for (int32_t k = 0; k < 6; ++k) {
        for (float x : {100.0f, 37.0f}) {
          Fill(kBackdrop);
          renderer->DrawAnimFrame(kStrip, k, x, 80);
          const std::vector<uint16_t> plain = Screen();
          ASSERT_EQ(Drawn(), w * h);
          Fill(kBackdrop);
          renderer->DrawAnimFrameRotoZoom(kStrip, k, x, 80, 0, 1);
          const std::vector<uint16_t> turned = Screen();
          Fill(kBackdrop);
          renderer->DrawAnimFrameStretched(kStrip, k, x, 80, static_cast<float>(w), static_cast<float>(h));
          for (size_t i = 0; i < plain.size(); ++i) differ += (turned[i] != plain[i]) + (Buffer()[i] != plain[i]);
        }
      }
      EXPECT_EQ(differ, 0) << w << " x " << h << ", smoothing " << smoothing;
    }
  }
}

// Turned and zoomed, or stretched to any size, a frame never shows a texel
// of its neighbours (frame 2 turned 20 degrees once had a seam of them).
TEST_F(NumberedStripTest, TurnedOrStretchedFramesStayInsideTheirOwnTexels) {
  for (int32_t k : {0, 2, 4}) {
    for (float angle : {20.0f, 45.0f, 90.0f, 135.0f, 180.0f, 200.0f, 270.0f, 330.0f}) {
      for (float zoom : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f}) {
        Fill(kBackdrop);
        renderer->DrawAnimFrameRotoZoom(kStrip, k, 130, 100, angle, zoom);
        const auto [strays, drawn] = Strays(k);
        EXPECT_EQ(strays, 0) << "frame " << k << " at " << angle << ", zoom " << zoom;
        EXPECT_GT(drawn, kW * kH * zoom * zoom / 2) << k << " " << angle << " " << zoom;
      }
    }
    for (const auto& [w, h] : {std::pair{13.0f, 50.0f}, std::pair{77.0f, 9.0f},
                               std::pair{121.0f, 95.0f}, std::pair{40.5f, 30.5f}}) {
      Fill(kBackdrop);
      renderer->DrawAnimFrameStretched(kStrip, k, 5, 7, w, h);
      const auto [strays, drawn] = Strays(k);
      EXPECT_EQ(strays, 0) << "frame " << k << " stretched to " << w << " x " << h;
      EXPECT_GT(drawn, 0);
    }
  }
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

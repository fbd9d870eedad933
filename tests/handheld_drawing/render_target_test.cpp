// Render targets on the back buffer, and the cross-fade.

#include <cmath>

#include "core/basic_string.h"
#include "desktop/background_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/image/png_writer.h"
#include "desktop/image/read_image_file.h"
#include "desktop/render_target_commands.h"
#include "tests/handheld_drawing/drawing_fixture.h"

namespace {

constexpr int32_t kWhiteColour = 0xFFFFFF;
constexpr int32_t kRedColour = 0x0000FF;

class RenderTargetTest : public DrawingTest {
 protected:
  // A screen of many colours, the sprites' key colour among them.
  void PaintPattern() {
    for (int32_t i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      Buffer()[i] = i % 7 == 0 ? Key() : static_cast<uint16_t>(i * 2654435761u >> 16);
    }
  }
  uint16_t Key() const { return Rgb565FromColor(static_cast<uint32_t>(renderer->spriteKeyColor)); }
  uint16_t SpritePixel(int32_t n, int32_t x, int32_t y) {
    const SoftImage& image = renderer->spriteImages[n];
    return image.pixels[y * image.width + x];
  }
};

TEST_F(RenderTargetTest, CreatingGivesAClearPowerOfTwoBuffer) {
  struct Case {
    int32_t w, h, bufferW, bufferH;
  };
  for (const Case& c : {Case{100, 1, 128, 2}, Case{2, 2, 2, 2}, Case{0, 5, 2, 8},
                        Case{64, 64, 64, 64}, Case{16384, 1, 16384, 2}}) {
    renderer->CreateRenderTarget(4, 20, c.w, c.h);
    const SpriteRecord& record = renderer->sprites[20];
    const SoftImage& image = renderer->spriteImages[20];
    EXPECT_EQ(record.textureWidth, c.bufferW) << c.w;
    EXPECT_EQ(record.textureHeight, c.bufferH) << c.h;
    EXPECT_EQ(record.imageWidth, c.w);
    EXPECT_EQ(record.imageHeight, c.h);
    ASSERT_EQ(image.width, c.bufferW);
    ASSERT_EQ(image.height, c.bufferH);
    EXPECT_TRUE(std::all_of(image.pixels, image.pixels + c.bufferW * c.bufferH,
                            [&](uint16_t p) { return p == Key(); }));
    EXPECT_TRUE(std::all_of(image.rowFlags, image.rowFlags + c.bufferH,
                            [](uint8_t f) { return f != 0; }));
  }
}

// Numbers out of range, and buffers that neither a sprite record's 16 bits
// nor upper memory hold, leave the sprite as it was (a doubling loop toward
// a side above 32767 never ends).
TEST_F(RenderTargetTest, TargetsThatCannotBeMadeChangeNothing) {
  struct Case {
    int32_t s, w, h;
  };
  for (const Case& c : {Case{32, 8, 8}, Case{-1, 8, 8}, Case{1, 40000, 8}, Case{1, 8, 32768},
                        Case{1, INT32_MAX, 2}, Case{1, -5, 8}, Case{1, 16384, 16384}}) {
    MakeSprite(20, 4, 4, [](int32_t, int32_t) { return 0x00FF00u; });
    renderer->CreateRenderTarget(c.s, 20, c.w, c.h);
    EXPECT_EQ(renderer->sprites[20].imageWidth, 4) << c.s << " " << c.w << " " << c.h;
    EXPECT_EQ(renderer->spriteImages[20].width, 4);
    EXPECT_EQ(SpritePixel(20, 1, 1), kGreen);
  }
  EXPECT_EQ(renderer->renderTargets[1].sprite, -1);
}

// Selecting a target that was never made changes nothing: a red square
// meant for the screen lands there, and sprite 0 keeps its picture.
TEST_F(RenderTargetTest, ATargetNeverCreatedIsNotSelected) {
  MakeSprite(0, 20, 20, [](int32_t, int32_t) { return 0x00FF00u; });
  renderer->SelectRenderTarget(5);
  EXPECT_EQ(renderer->currentTarget, -1);
  EXPECT_EQ(renderer->screen.viewWidth, kScreenWidth);
  renderer->FillRect(0, 0, 4, 4, kRedColour);
  EXPECT_EQ(Pixel(1, 1), kRed);
  renderer->EndRenderTarget();
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(renderer->sprites[0].imageWidth, 20);
  EXPECT_EQ(renderer->spriteImages[0].width, 20);
  EXPECT_TRUE(std::all_of(renderer->spriteImages[0].pixels,
                          renderer->spriteImages[0].pixels + 20 * 20,
                          [](uint16_t p) { return p == kGreen; }));
}

// A target saved before it was first selected is a picture of its own
// size, every pixel transparent: not its power-of-two buffer.
TEST_F(RenderTargetTest, ATargetSavesAtItsOwnSize) {
  struct Case {
    int32_t w, h;
  };
  for (const Case& c : {Case{100, 1}, Case{3, 5}, Case{64, 64}}) {
    renderer->CreateRenderTarget(2, 40, c.w, c.h);
    ASSERT_TRUE(renderer->SaveSprite(40, "target.png")) << c.w;
    RgbaImage saved;
    ASSERT_TRUE(ReadImageFile(saved, "target.png", kNoColorKey)) << c.w;
    EXPECT_EQ(saved.width, c.w);
    EXPECT_EQ(saved.height, c.h);
    int32_t opaque = 0;
    for (int32_t i = 0; i < saved.width * saved.height; ++i) opaque += saved.pixels[i * 4 + 3] != 0;
    EXPECT_EQ(opaque, 0) << c.w;
  }
  // Drawn into and left: the picture as drawn, at the same size.
  renderer->CreateRenderTarget(2, 40, 5, 3);
  renderer->SelectRenderTarget(2);
  renderer->DrawDot(4, 2, kRedColour);
  renderer->EndRenderTarget();
  ASSERT_TRUE(renderer->SaveSprite(40, "drawn.bmp"));
  RgbaImage drawn;
  ASSERT_TRUE(ReadImageFile(drawn, "drawn.bmp", kNoColorKey));
  EXPECT_EQ(drawn.width, 5);
  EXPECT_EQ(drawn.height, 3);
  EXPECT_EQ(drawn.PixelAt(4, 2)[0], 0xF8);
  EXPECT_EQ(drawn.PixelAt(4, 2)[1], 0);
}

TEST_F(RenderTargetTest, DrawingLandsInTheTargetAndTheScreenComesBackExactly) {
  PaintPattern();
  const std::vector<uint16_t> before = Screen();
  renderer->CreateRenderTarget(2, 30, 64, 48);
  renderer->SelectRenderTarget(2);
  EXPECT_EQ(renderer->currentTarget, 2);
  // The target's area starts clear: the key colour.
  EXPECT_EQ(Pixel(20, 20), Key());
  renderer->DrawDot(5, 5, kWhiteColour);
  EXPECT_EQ(Pixel(5, 5), kWhite);
  // Drawing stays in the target's area.
  renderer->FillRect(60, 0, 100, 10, kRedColour);
  EXPECT_EQ(Pixel(70, 5), before[5 * kScreenWidth + 70]);
  // Blending still on when the target is left: the screen comes back
  // stored, key-coloured pixels included, and the blend level stays.
  renderer->SetBlendMode(0.5f);
  const int32_t level = renderer->screen.blendLevel;
  renderer->EndRenderTarget();
  EXPECT_EQ(renderer->currentTarget, -1);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(renderer->screen.blendLevel, level);
  EXPECT_EQ(renderer->screen.viewWidth, kScreenWidth);
  EXPECT_EQ(renderer->screen.viewHeight, kScreenHeight);
  // The drawn picture is the sprite now, what was not drawn on transparent.
  EXPECT_EQ(renderer->spriteImages[30].width, 64);
  EXPECT_EQ(renderer->spriteImages[30].height, 48);
  EXPECT_EQ(SpritePixel(30, 5, 5), kWhite);
  EXPECT_EQ(SpritePixel(30, 62, 5), kRed);
  EXPECT_EQ(SpritePixel(30, 6, 6), Key());
  EXPECT_NE(renderer->spriteImages[30].hasKeyPixels, 0);
}

// The handheld draws a target on its one back buffer: of a target larger
// than the screen only the part on the screen is drawn into, the rest of
// its picture stays transparent (the desktop's framebuffer takes it all).
TEST_F(RenderTargetTest, ATargetLargerThanTheScreenKeepsThePartOnIt) {
  renderer->CreateRenderTarget(2, 40, 400, 300);
  renderer->SelectRenderTarget(2);
  renderer->FillRect(0, 0, 400, 300, 0x00FF00);
  renderer->EndRenderTarget();
  const SoftImage& picture = renderer->spriteImages[40];
  ASSERT_EQ(picture.width, 400);
  ASSERT_EQ(picture.height, 300);
  EXPECT_EQ(SpritePixel(40, 319, 239), kGreen);
  EXPECT_EQ(SpritePixel(40, 320, 239), Key());
  EXPECT_EQ(SpritePixel(40, 349, 249), Key());
  EXPECT_EQ(Pixel(100, 100), kBackdrop);  // the screen comes back
}

TEST_F(RenderTargetTest, SelectingAgainShowsThePreviousPictureAndSwitchingClosesTheFirst) {
  renderer->CreateRenderTarget(1, 31, 32, 32);
  renderer->CreateRenderTarget(3, 32, 32, 32);
  renderer->SelectRenderTarget(1);
  renderer->DrawDot(1, 1, kRedColour);
  renderer->SelectRenderTarget(3);
  EXPECT_EQ(renderer->currentTarget, 3);
  EXPECT_EQ(SpritePixel(31, 1, 1), kRed);
  EXPECT_EQ(Pixel(1, 1), Key());
  renderer->DrawDot(2, 2, kWhiteColour);
  renderer->SelectRenderTarget(1);
  EXPECT_EQ(SpritePixel(32, 2, 2), kWhite);
  EXPECT_EQ(SpritePixel(32, 1, 1), Key());
  // Target 1's earlier picture is back on the area.
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(2, 2), Key());
  renderer->EndRenderTarget();
  EXPECT_EQ(Pixel(1, 1), kBackdrop);
}

TEST_F(RenderTargetTest, OutOfRangeSelectionsChangeNothingAndMinusOneCloses) {
  renderer->CreateRenderTarget(1, 31, 32, 32);
  renderer->SelectRenderTarget(32);
  renderer->SelectRenderTarget(-1);
  EXPECT_EQ(renderer->currentTarget, -1);
  EXPECT_EQ(renderer->screen.viewWidth, kScreenWidth);
  renderer->SelectRenderTarget(1);
  renderer->SelectRenderTarget(32);
  renderer->SelectRenderTarget(-1);
  EXPECT_EQ(renderer->currentTarget, 1);
  EXPECT_EQ(renderer->screen.viewWidth, 32);
  SELECTRENDERTARGET(-1);
  EXPECT_EQ(renderer->currentTarget, -1);
  EXPECT_EQ(renderer->screen.viewWidth, kScreenWidth);
  EXPECT_EQ(Pixel(10, 10), kBackdrop);
  // Leaving with nothing selected is harmless.
  renderer->EndRenderTarget();
  EXPECT_EQ(Pixel(10, 10), kBackdrop);
}

TEST_F(RenderTargetTest, TheFrameClosesASelectedTarget) {
  renderer->CreateRenderTarget(0, 33, 16, 16);
  renderer->SelectRenderTarget(0);
  renderer->DrawDot(3, 4, kWhiteColour);
  SHOWFRAME();
  EXPECT_EQ(renderer->currentTarget, -1);
  EXPECT_EQ(SpritePixel(33, 3, 4), kWhite);
}

// The fade's first frame is the old picture at 0.9 plus the new at 0.1,
// added onto a cleared buffer; its last leaves the image as the backdrop.
TEST_F(RenderTargetTest, CrossFadeStartsAtNineTenthsOldAndEndsOnTheImage) {
  std::vector<uint8_t> picture(320 * 240 * 4);
  for (size_t i = 0; i < picture.size(); i += 4) {
    picture[i] = 0x80;      // blue
    picture[i + 1] = 0xC0;  // green
    picture[i + 2] = 0x40;  // red
    picture[i + 3] = 255;
  }
  ASSERT_TRUE(WritePngFile("/mnt/sd/game/next.png", picture.data(), 320, 240));
  const uint16_t next = Rgb565FromColor(0x80C040);
  MemoryFrameSink frames;
  Model().SetFrameSink(&frames);
  Fill(0x8410);
  EXPECT_EQ(CROSSFADETOIMAGE(BasicString("next.png")), 1.0);
  ASSERT_GT(frames.frames.size(), 60u);
  const uint16_t first = AddRgb565(AddRgb565(0, 0x8410, 229), next, 25);
  EXPECT_EQ(frames.frames.front()[1000], first);
  EXPECT_EQ(frames.frames.back()[1000], next);
  EXPECT_EQ(renderer->Background(0).width, 320);
  // A name that cannot be found: nothing happens.
  const size_t shown = frames.frames.size();
  EXPECT_EQ(CROSSFADETOIMAGE(BasicString("missing.png")), 0.0);
  EXPECT_EQ(frames.frames.size(), shown);
  Model().SetFrameSink(nullptr);
}

}  // namespace

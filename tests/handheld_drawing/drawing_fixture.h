#pragma once
// The handheld renderer with its screen open on a model of the test's own,
// sprites made from pictures in memory, and the back buffer to look at.

#include <algorithm>
#include <functional>
#include <vector>

#include "desktop/image/rgba_image.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/soft_renderer.h"
#include "tests/handheld/handheld_fixture.h"

// A picture's pixel: 0x00BBGGRR, or kClear for a transparent one.
inline constexpr uint32_t kClear = 0xFFFFFFFF;
using PictureFunction = std::function<uint32_t(int32_t x, int32_t y)>;

class DrawingTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    if (HasFatalFailure()) return;
    renderer = static_cast<SoftRenderer*>(&OpenScreen());
    Fill(kBackdrop);
  }

  uint16_t* Buffer() { return renderer->screen.backBuffer; }
  uint16_t Pixel(int32_t x, int32_t y) { return Buffer()[y * kScreenWidth + x]; }
  void Fill(uint16_t colour) {
    std::fill(Buffer(), Buffer() + kScreenWidth * kScreenHeight, colour);
  }
  std::vector<uint16_t> Screen() { return {Buffer(), Buffer() + kScreenWidth * kScreenHeight}; }
  // Pixels that are no longer the backdrop.
  int32_t Drawn() {
    return static_cast<int32_t>(
        std::count_if(Buffer(), Buffer() + kScreenWidth * kScreenHeight,
                      [](uint16_t p) { return p != kBackdrop; }));
  }

  // Sprite n as LoadSprite makes it, from a picture in memory.
  void MakeSprite(int32_t n, int32_t w, int32_t h, const PictureFunction& colourAt) {
    RgbaImage picture;
    ASSERT_TRUE(SizeImage(picture, w, h));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = colourAt(x, y);
        uint8_t* p = picture.PixelAt(x, y);
        if (c == kClear) continue;
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
        p[3] = 255;
      }
    }
    renderer->FreeSprite(n);
    ASSERT_TRUE(ConvertToSoftImage(renderer->spriteImages[n], picture,
                                   static_cast<uint32_t>(renderer->spriteKeyColor), nullptr));
    SpriteRecord& record = renderer->sprites[n];
    record.textureWidth = record.imageWidth = static_cast<int16_t>(w);
    record.textureHeight = record.imageHeight = static_cast<int16_t>(h);
  }

  static constexpr uint16_t kBackdrop = 0x4208;
  static constexpr uint16_t kRed = 0xF800;
  static constexpr uint16_t kGreen = 0x07E0;
  static constexpr uint16_t kBlue = 0x001F;
  static constexpr uint16_t kWhite = 0xFFFF;
  SoftRenderer* renderer = nullptr;
};

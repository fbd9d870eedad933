#include <gtest/gtest.h>

#include "handheld/display/png_frame_dump.h"
#include "handheld/display/sdl_display.h"
#include "handheld/input_devices.h"

namespace {

// The window's keys hold the buttons the handheld reads as the same keys.
TEST(HandheldDisplay, KeysHoldTheButtonsOfTheirScanCodes) {
  struct Case {
    SDLKey key;
    int32_t scanCode;
  } cases[] = {{SDLK_TAB, 15},     {SDLK_w, 17},        {SDLK_RETURN, 28},   {SDLK_LCTRL, 29},
               {SDLK_a, 30},       {SDLK_s, 31},        {SDLK_d, 32},        {SDLK_LSHIFT, 42},
               {SDLK_z, 44},       {SDLK_x, 45},        {SDLK_RSHIFT, 54},   {SDLK_SPACE, 57},
               {SDLK_CAPSLOCK, 58}, {SDLK_UP, 200},     {SDLK_PAGEUP, 201},  {SDLK_LEFT, 203},
               {SDLK_RIGHT, 205},  {SDLK_DOWN, 208},    {SDLK_PAGEDOWN, 209}, {SDLK_ESCAPE, 1}};
  for (const Case& c : cases) {
    InputDevices input;
    input.buttonWord = ButtonsOfKey(c.key);
    EXPECT_TRUE(input.KeyIsDown(c.scanCode)) << c.scanCode;
  }
  EXPECT_EQ(ButtonsOfKey(SDLK_f), 0u);
  EXPECT_EQ(ButtonsOfKey(SDLK_KP4), 0u);
}

TEST(HandheldDisplay, TheMouseTouchesThePixelUnderIt) {
  for (int32_t x : {0, 166, 319}) {
    for (int32_t y : {0, 117, 239}) {
      uint16_t rawX = 0;
      uint16_t rawY = 0;
      RawTouchOfPixel(x, y, &rawX, &rawY);
      const TouchCalibration& a = kDefaultCalibration;
      EXPECT_EQ((a[0] * rawX + a[2]) >> 16, x);
      EXPECT_EQ((a[4] * rawY + a[5]) >> 16, y);
    }
  }
}

TEST(HandheldDisplay, PicturesWidenTheColourBits) {
  const uint16_t pixels[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000};
  uint8_t bgra[20];
  Rgb565ToBgra(pixels, 5, bgra);
  const uint8_t expected[] = {255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255,
                              255, 0, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 20), std::vector<uint8_t>(expected, expected + 20));
}

}  // namespace

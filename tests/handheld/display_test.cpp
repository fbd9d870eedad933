/*
 * Tests the window side of the handheld: keys become button words read back through
 * InputDevices::KeyIsDown, a mouse pixel becomes raw touch values that the default calibration
 * turns back into that pixel, RGB565 frames are drawn at double size into 32- and 16-bit SDL
 * surfaces, and RGB565 is widened to BGRA bytes for pictures. Each test builds its own inputs and
 * shares no state.
 */
#include <gtest/gtest.h>

#include <vector>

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
    // A fresh InputDevices for each case, so only that key's bits are in the word.
    InputDevices input;
    input.buttonWord = ButtonsOfKey(c.key);
    EXPECT_TRUE(input.KeyIsDown(c.scanCode)) << c.scanCode;
  }
  // Keys with no button give an empty word.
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
      // The calibration maps raw x through a[0] and a[2] and then drops 16 fraction bits, so the
      // round trip must land exactly on the same pixel at the edges and in between.
      EXPECT_EQ((a[0] * rawX + a[2]) >> 16, x);
      EXPECT_EQ((a[4] * rawY + a[5]) >> 16, y);
    }
  }
}

// The window shows every display pixel as 2 x 2 in the window's format.
TEST(HandheldDisplay, TheWindowShowsEachPixelDoubled) {
  std::vector<uint16_t> frame(kDisplayWidth * kDisplayHeight);
  // A large odd multiplier with low bits dropped gives neighbours different colours, so a pixel
  // drawn in the wrong place shows up.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
  struct Format {
    int bits;
    uint32_t r, g, b;
  };
  for (const Format& f : {Format{32, 0xFF0000, 0xFF00, 0xFF}, Format{16, 0xF800, 0x7E0, 0x1F}}) {
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 2 * kDisplayWidth, 2 * kDisplayHeight,
                                                f.bits, f.r, f.g, f.b, 0);
    ASSERT_NE(surface, nullptr);
    const std::vector<uint32_t> colours = SurfaceColours(surface->format);
    DrawFrameDoubled(frame.data(), colours, surface);
    int wrong = 0;
    for (int y = 0; y < 2 * kDisplayHeight; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
      for (int x = 0; x < 2 * kDisplayWidth; ++x) {
        // Window pixel (x, y) comes from display pixel (x/2, y/2); for example, window (5, 3)
        // comes from (2, 1).
        const uint16_t p = frame[static_cast<size_t>(y / 2) * kDisplayWidth + static_cast<size_t>(x / 2)];
        // Widens 5/6/5 bits by shifting, so full red 31 becomes 248 here.
        const uint32_t wanted = SDL_MapRGB(surface->format, static_cast<Uint8>((p >> 11) << 3),
                                           static_cast<Uint8>(((p >> 5) & 63) << 2),
                                           static_cast<Uint8>((p & 31) << 3));
        const uint32_t shown = f.bits == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                            : reinterpret_cast<const uint16_t*>(row)[x];
        if (shown != wanted) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << f.bits << " bits";
    SDL_FreeSurface(surface);
  }
}

TEST(HandheldDisplay, PicturesWidenTheColourBits) {
  const uint16_t pixels[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000};
  uint8_t bgra[20];
  Rgb565ToBgra(pixels, 5, bgra);
  const uint8_t expected[] = {255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255,
                              255, 0, 0, 255, 0, 0, 0, 255};
  // Full red 0xF800 must give bytes 0, 0, 255, 255: red widens to 255, not to the 248 the window
  // check expects.
  EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 20), std::vector<uint8_t>(expected, expected + 20));
}

}  // namespace

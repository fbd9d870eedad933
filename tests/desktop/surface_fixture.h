#pragma once
// The whole engine started on the offscreen platform, one frame shown so
// the drawing state is that of a running game, for tests that draw through
// the commands and read the pixels back.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/opengl/gl_renderer.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/support/rgba_picture.h"

// A texture's texels, rows in texture order (row 0 = the image's bottom).
using Texels = RgbaPicture;

class SurfaceFixture : public EngineFixture {
 protected:
  void SetUp() override;

  GlRenderer& Renderer() const;
  OffscreenWindow& Window() const { return *platform->CurrentWindow(); }
  // 0x00BBGGRR of the back buffer, (x, y) from the top-left.
  uint32_t Pixel(int32_t x, int32_t y) const { return Window().PixelAt(x, y); }
  // The alpha the surface holds at (x, y).
  uint8_t AlphaAt(int32_t x, int32_t y) const;
  // Rows of the area (x, y, w, h): '#' where the pixel is colour, '.' elsewhere.
  std::vector<std::string> Mask(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) const;
  // Level 0 of sprite n's texture.
  Texels TextureOf(int32_t n) const;
  // Fills the whole screen with one colour and alpha, bypassing the renderer.
  static void Clear(uint32_t colour, uint8_t alpha = 255);
  // A file in the test's folder, removed when the test ends.
  std::string Path(const std::string& name) const;
  // Writes a 24-bit BMP of w x h whose pixel (x, y) is colour(x, y),
  // 0x00BBGGRR; returns its path.
  std::string WriteBmp(const std::string& name, int32_t w, int32_t h,
                       const std::function<uint32_t(int32_t, int32_t)>& colour) const;
  // Removes the files the test wrote into its folder.
  void TearDown() override;

  mutable std::vector<std::string> written;
  // Set before SetUp: a screen without alpha bits; GL entry points the
  // engine is not to find.
  bool frameBufferAlpha = true;
  std::vector<const char*> deniedEntryPoints;
};

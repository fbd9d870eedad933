/*
 * Starts the engine for each surface test, after any requested change to the platform or the GL
 * entry points, and shows one frame. The helpers read the back buffer or a sprite's texture and
 * write BMP files. Every path they hand out is collected so TearDown can remove the files.
 */
#include "tests/desktop/surface_fixture.h"

#include <GL/gl.h>

#include <cstdio>

#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "desktop/opengl/gl_entry_points.h"
#include "tests/desktop/drawing_fixture.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/test_files.h"

void SurfaceFixture::SetUp() {
  EngineFixture::SetUp();
  if (HasFatalFailure()) return;
  // The base fixture's platform has alpha bits, so it is swapped out before StartGameEngineQuietly
  // opens the screen on it.
  if (!frameBufferAlpha) {
    delete platform;
    platform = new OffscreenPlatform(false);
    ASSERT_TRUE(platform->Ready()) << "no offscreen OpenGL context without alpha bits";
  }
  // The names are denied before start-up, so the engine starts without those entry points.
  for (const char* name : deniedEntryPoints) DenyGlEntryPoint(name);
  StartGameEngineQuietly();
  SHOWFRAME();
}

GlRenderer& SurfaceFixture::Renderer() const {
  return static_cast<GlRenderer&>(*engineSettings.renderer);
}

uint8_t SurfaceFixture::AlphaAt(int32_t x, int32_t y) const {
  uint8_t p[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom, so y = 0 at the top reads row ClientHeight - 1.
  glReadPixels(x, Window().ClientHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return p[3];
}

std::vector<std::string> SurfaceFixture::Mask(int32_t x, int32_t y, int32_t w, int32_t h,
                                              uint32_t colour) const {
  RgbaPicture screen;
  screen.width = Window().ClientWidth();
  screen.height = Window().ClientHeight();
  screen.rgba = Window().ReadPixels();
  std::vector<std::string> rows;
  for (int32_t row = y; row < y + h; ++row) {
    std::string text;
    for (int32_t column = x; column < x + w; ++column) {
      text += screen.Colour(column, row) == colour ? '#' : '.';
    }
    rows.push_back(text);
  }
  return rows;
}

Texels SurfaceFixture::TextureOf(int32_t n) const {
  return ReadTextureLevel(Renderer().spriteTextures[n].texture, 0);
}

void SurfaceFixture::Clear(uint32_t colour, uint8_t alpha) {
  // colour is 0x00BBGGRR, so its low byte is red.
  glClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
               ((colour >> 16) & 0xFF) / 255.0f, alpha / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Puts the clear colour back to opaque black for later clears.
  glClearColor(0, 0, 0, 1);
}

std::string SurfaceFixture::WriteBmp(const std::string& name, int32_t w, int32_t h,
                                     const std::function<uint32_t(int32_t, int32_t)>& colour) const {
  BmpPicture picture;
  picture.width = w;
  picture.height = h;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      // Stores red, green and blue, taken from the low three bytes of 0x00BBGGRR.
      picture.colours.push_back({static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8 & 0xFF),
                                 static_cast<uint8_t>(c >> 16 & 0xFF)});
    }
  }
  const std::string path = Path(name);
  WriteWholeFile(path, BuildBmp(picture));
  return path;
}

std::string SurfaceFixture::Path(const std::string& name) const {
  // Every path handed out is remembered for TearDown. written is mutable because this method is
  // const.
  written.push_back(folder + "/" + name);
  return written.back();
}

void SurfaceFixture::TearDown() {
  for (const std::string& path : written) std::remove(path.c_str());
  EngineFixture::TearDown();
}

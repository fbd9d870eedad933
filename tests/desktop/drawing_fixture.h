#pragma once
// A GL renderer with its 320 x 240 screen open on the offscreen platform,
// without the rest of the engine: what the 2D drawing tests need. Pictures
// are written as files into the test's folder and read back from the GL.

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/opengl/gl_renderer.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/support/rgba_picture.h"

// Colours of the picture rows the tests write, one character a pixel:
// '.' the default key 0x8000FF, 'R' red, 'G' green, 'B' blue, 'W' white,
// 'K' black, 'Y' yellow, 'C' cyan, 'M' magenta (not the key), '1'..'9'
// greys of 25 x the digit; in PNG files also ' ' fully transparent and 'a'
// white with alpha 1.
struct RowColour {
  uint8_t r, g, b, a;
};
RowColour ColourOf(char c);

// A picture read back from the GL.
struct Picture : RgbaPicture {
  // The picture's rows as characters: the first of `palette` whose colour
  // the pixel has, '?' for any other colour.
  std::vector<std::string> Rows(int32_t x, int32_t y, int32_t w, int32_t h,
                                const std::string& palette) const;
};

// Level `level` of a texture, rows in texture order (row 0 first).
Picture ReadTextureLevel(GLuint texture, GLint level);

class DrawingFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the rows (top-down, all of one length) as a 24-bit BMP or, for
  // a name ending in ".png", an RGBA PNG; returns the path.
  std::string WritePicture(const std::string& name, const std::vector<std::string>& rows);

  // The back buffer as drawn so far.
  Picture Screen() const;
  static Picture TextureLevel(GLuint texture, GLint level) { return ReadTextureLevel(texture, level); }
  // Clears the back buffer to black (alpha 1) and restores the 2D state.
  void ClearScreen();

  GlRenderer* renderer = nullptr;
};

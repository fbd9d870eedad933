/*
 * Helpers shared by the drawing tests. One character-to-colour table serves both ways:
 * WritePicture turns rows of characters into a BMP or PNG, and Picture::Rows turns screen or
 * texture pixels back into such rows. DrawingFixture::SetUp builds a GlRenderer on the fixture's
 * platform, registers it in engineSettings and opens a 320 by 240 screen; TearDown undoes both
 * before the base fixture tears down.
 */
#include "tests/desktop/drawing_fixture.h"

#include "core/engine_settings.h"
#include "desktop/image/png_writer.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/test_files.h"

// Digits give greys in steps of 25, e.g. '4' is 100; ' ' is fully transparent and 'a' has alpha 1,
// for the PNG alpha tests.
RowColour ColourOf(char c) {
  switch (c) {
    case '.': return {255, 0, 128, 255};
    case 'R': return {255, 0, 0, 255};
    case 'G': return {0, 255, 0, 255};
    case 'B': return {0, 0, 255, 255};
    case 'W': return {255, 255, 255, 255};
    case 'K': return {0, 0, 0, 255};
    case 'Y': return {255, 255, 0, 255};
    case 'C': return {0, 255, 255, 255};
    case 'M': return {255, 0, 255, 255};
    case ' ': return {0, 0, 0, 0};
    case 'a': return {255, 255, 255, 1};
    default: {
      const uint8_t grey = static_cast<uint8_t>(25 * (c - '0'));
      return {grey, grey, grey, 255};
    }
  }
}

std::vector<std::string> Picture::Rows(int32_t x, int32_t y, int32_t w, int32_t h,
                                       const std::string& palette) const {
  std::vector<std::string> rows;
  for (int32_t row = y; row < y + h; ++row) {
    std::string text;
    for (int32_t column = x; column < x + w; ++column) {
      const uint8_t* p = At(column, row);
      char found = '?';
      for (char c : palette) {
        const RowColour want = ColourOf(c);
        // Alpha is ignored and the first match wins, so ' ' and 'K', both black, read back as
        // whichever comes first in the palette; '?' marks no match.
        if (p[0] == want.r && p[1] == want.g && p[2] == want.b) {
          found = c;
          break;
        }
      }
      text += found;
    }
    rows.push_back(text);
  }
  return rows;
}

void DrawingFixture::SetUp() {
  EngineFixture::SetUp();
  if (HasFatalFailure()) return;
  renderer = new GlRenderer(*platform);
  // Registered before OpenScreen, so the engine's commands called by tests use this renderer.
  engineSettings.renderer = renderer;
  ASSERT_TRUE(renderer->OpenScreen(320, 240, 0, 60, 0));
  ClearScreen();
}

void DrawingFixture::TearDown() {
  // The engineSettings pointer is cleared with the renderer, so nothing keeps using the deleted
  // object.
  delete renderer;
  renderer = nullptr;
  engineSettings.renderer = nullptr;
  EngineFixture::TearDown();
}

std::string DrawingFixture::WritePicture(const std::string& name,
                                         const std::vector<std::string>& rows) {
  // Width comes from the first row, so rows must be non-empty and all the same length.
  const int32_t w = static_cast<int32_t>(rows[0].size());
  const int32_t h = static_cast<int32_t>(rows.size());
  const std::string path = folder + "/" + name;
  // Only names ending in ".png" become PNGs, written with alpha in B, G, R, A order; any other
  // name becomes a BMP, which keeps no alpha.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
    std::vector<uint8_t> bgra;
    for (const std::string& row : rows) {
      for (char c : row) {
        const RowColour p = ColourOf(c);
        bgra.insert(bgra.end(), {p.b, p.g, p.r, p.a});
      }
    }
    EXPECT_TRUE(WritePngFile(path.c_str(), bgra.data(), w, h));
    return path;
  }
  BmpPicture picture;
  picture.width = w;
  picture.height = h;
  for (const std::string& row : rows) {
    for (char c : row) {
      const RowColour p = ColourOf(c);
      picture.colours.push_back({p.r, p.g, p.b});
    }
  }
  WriteWholeFile(path, BuildBmp(picture));
  return path;
}

Picture DrawingFixture::Screen() const {
  Picture picture;
  picture.width = renderer->width;
  picture.height = renderer->height;
  picture.rgba = platform->CurrentWindow()->ReadPixels();
  return picture;
}

// Leaves the texture bound to GL_TEXTURE_2D; a level with no pixels returns an empty picture
// without reading.
Picture ReadTextureLevel(GLuint texture, GLint level) {
  Picture picture;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &picture.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &picture.height);
  picture.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  // Rows are read tightly packed, width * 4 bytes each.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (!picture.rgba.empty()) {
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
  }
  return picture;
}

void DrawingFixture::ClearScreen() {
  // Opaque black.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  renderer->SetViewport(0, 0, 0, 0);
}

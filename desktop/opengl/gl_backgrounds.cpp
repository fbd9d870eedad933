// Tiled backgrounds: loading, grabbing, drawing and freeing them.
#include <GL/gl.h>

#include <algorithm>

#include "desktop/image/read_image_file.h"
#include "desktop/image/rgba_image.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/sprite_quads.h"

namespace {

// Tile textures sit column-major: tile (c, r) is at index c * kGridSide + r.
constexpr int32_t kGridSide = 8;  // tile columns and rows a record holds
constexpr int32_t kLargestImageTile = 512;

// Rounds up: 1000 pixels in 512-pixel tiles need 2.
int64_t TilesFor(int64_t pixels, int64_t tile) { return (pixels + tile - 1) / tile; }

// Deletes the tile textures of b outside the first columns x rows.
void DeleteTilesOutside(BackgroundTiles& b, int32_t columns, int32_t rows) {
  for (int32_t c = 0; c < kGridSide; ++c) {
    for (int32_t r = 0; r < kGridSide; ++r) {
      uint32_t& name = b.tileTexture[c * kGridSide + r];
      if ((c >= columns || r >= rows) && name != 0) {
        glDeleteTextures(1, &name);
        name = 0;
      }
    }
  }
}

}  // namespace

bool GlRenderer::LoadBackground(int32_t n, const char* path) {
  if (n < 0 || n >= kBackgroundCount) return false;
  RgbaImage image;
  if (!ReadImageFile(image, path, kNoColorKey)) return false;
  // At 512-pixel tiles the 8 by 8 record holds pictures up to 4096 pixels a side; a smaller
  // texture limit lowers that.
  const int32_t tile = std::min(MaxTextureSide(), kLargestImageTile);
  // A picture needing more tiles than the record holds is refused whole.
  if (TilesFor(image.width, tile) > kGridSide || TilesFor(image.height, tile) > kGridSide) {
    return false;
  }
  // The old background is freed only after the read and size checks, so a refused picture leaves
  // it in place. A failed upload leaves the slot empty.
  FreeBackground(n);
  BackgroundTiles& b = backgrounds[n];
  int32_t rows = 0;
  for (int32_t r = 0; r * tile < image.height; ++r) {
    int32_t columns = 0;
    for (int32_t c = 0; c * tile < image.width; ++c) {
      const int32_t i = c * kGridSide + r;
      if (!UploadSpriteTexture(image, c * tile, r * tile, tile, tile, &b.tileTexture[i], nullptr,
                               false, false)) {
        // Records how far the upload got, including the part-filled row, so FreeBackground's loops
        // reach every texture made so far.
        b.columns = std::max(b.columns, columns);
        b.rows = r + 1;
        FreeBackground(n);
        return false;
      }
      b.tileTextureWidth[i] = tile;
      b.tileTextureHeight[i] = tile;
      b.tileUsedWidth[i] = tile;
      b.tileUsedHeight[i] = tile;
      ++columns;
    }
    b.columns = std::max(b.columns, columns);
    ++rows;
  }
  b.rows = rows;
  return true;
}

void GlRenderer::DrawBackground(int32_t n) {
  if (n < 0 || n >= kBackgroundCount) return;
  const BackgroundTiles& b = backgrounds[n];
  // No columns means nothing was loaded or grabbed into this record.
  if (b.columns == 0) return;
  glDisable(GL_ALPHA_TEST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // With multitexture, unit 1 is switched off so only unit 0 textures the tiles.
  if (glEntryPoints.glActiveTextureARB) {
    glEntryPoints.glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glEntryPoints.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glEnable(GL_TEXTURE_2D);
  // Tiles are bound directly below, so the renderer's record of the bound sprite is cleared.
  boundSprite = 0;
  // All tiles of a record share one side, so tile c starts at c * side.
  const int32_t side = b.tileTextureWidth[0];
  for (int32_t c = 0; c < b.columns && c < 8; ++c) {
    for (int32_t r = 0; r < b.rows && r < 8; ++r) {
      const int32_t i = c * 8 + r;
      const float x = static_cast<float>(c * side);
      const float y = static_cast<float>(r * side);
      const float uw = static_cast<float>(b.tileUsedWidth[i]);
      const float uh = static_cast<float>(b.tileUsedHeight[i]);
      // s and t are the share of the texture that holds picture. A grabbed edge tile with 88 of
      // 512 rows used draws to t = 88 / 512.
      const float s = uw / static_cast<float>(b.tileTextureWidth[i]);
      const float t = uh / static_cast<float>(b.tileTextureHeight[i]);
      glBindTexture(GL_TEXTURE_2D, b.tileTexture[i]);
      // t = 0 goes to y + uh, the tile's far edge in y, which matches the bottom-up rows the grab
      // copies.
      DrawTexturedQuad(
          {{{x, y + uh, 0, 0}, {x + uw, y + uh, s, 0}, {x + uw, y, s, t}, {x, y, 0, t}}});
    }
  }
  glEnable(GL_ALPHA_TEST);
  BindSpriteTexture(-1, -1, false, nullptr);
  ApplyTextureFilter();
}

void GlRenderer::FreeBackground(int32_t n) {
  if (n < 0 || n >= kBackgroundCount) return;
  BackgroundTiles& b = backgrounds[n];
  // Without a ready GL context only the record is reset; no texture is deleted.
  if (glReady) {
    for (int32_t c = 0; c < b.columns && c < 8; ++c) {
      for (int32_t r = 0; r < b.rows && r < 8; ++r) {
        if (b.tileTexture[c * 8 + r]) glDeleteTextures(1, &b.tileTexture[c * 8 + r]);
      }
    }
  }
  b = BackgroundTiles{};
}

void GlRenderer::GrabScreenToBackground(int32_t n) {
  if (n < 0 || n >= kBackgroundCount) return;
  BackgroundTiles& b = backgrounds[n];
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const int32_t larger = width > height ? width : height;
  // The side doubles from 128 until it covers the larger screen side or reaches
  // GL_MAX_TEXTURE_SIZE. An 800x600 screen gets one 1024 tile where allowed, or 2 by 2 tiles of
  // 512 when 512 is the limit.
  int32_t side = 128;
  while (side < larger && side < maxSize) side *= 2;
  int32_t columns = 0;
  int32_t rows = 0;
  for (int32_t r = 0; r * side < height && r < 8; ++r, ++rows) {
    // columns restarts for each row, so after the loops it holds one row's count, which is the
    // same for every row.
    columns = 0;
    for (int32_t c = 0; c * side < width && c < 8; ++c, ++columns) {
      const int32_t i = c * 8 + r;
      const int32_t x = c * side;
      const int32_t y = r * side;
      if (b.tileTextureWidth[i] == side && b.tileTextureHeight[i] == side) {
        glBindTexture(GL_TEXTURE_2D, b.tileTexture[i]);
      } else {
        if (b.tileTexture[i] && glReady) glDeleteTextures(1, &b.tileTexture[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glGenTextures(1, &b.tileTexture[i]);
        glBindTexture(GL_TEXTURE_2D, b.tileTexture[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
      }
      // Edge tiles take only the pixels left: with width 800 and side 512, column 1 uses 288.
      const int32_t usedWidth = x + side > width ? width - x : side;
      const int32_t usedHeight = y + side > height ? height - y : side;
      // Framebuffer rows count from the bottom, so tile rows counted from the top are flipped.
      // With height 600 and side 512, row 0 reads from y 88, and row 1 reads its 88 rows from y 0.
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, height - y - usedHeight, usedWidth, usedHeight);
      b.tileTextureWidth[i] = side;
      b.tileTextureHeight[i] = side;
      b.tileUsedWidth[i] = usedWidth;
      b.tileUsedHeight[i] = usedHeight;
    }
  }
  // Tiles of an earlier, larger picture that this grab does not cover.
  DeleteTilesOutside(b, columns, rows);
  // With zero width or height, columns ends at 0 and every tile is deleted, and DrawBackground
  // then treats the record as empty.
  b.columns = columns;
  b.rows = rows;
}

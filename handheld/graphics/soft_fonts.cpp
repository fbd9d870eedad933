// Fonts of the handheld renderer: a picture cut into a grid of glyph
// images, drawn glyph by glyph with the image draw, keyed on black.
#include <vector>

#include "core/basic_number.h"
#include "desktop/font/default_font_image.h"
#include "desktop/image/image_size_limit.h"
#include "desktop/image/read_image_file.h"
#include "handheld/graphics/soft_renderer.h"
#include "handheld/upper_memory.h"

namespace {

bool IsFontNumber(int32_t n) { return n >= 0 && n < kFontCount; }

void EmptyFont(FontGlyphs& font) { ClearFontGlyphs(font); }

// The cells of a font picture w x h: 16 a row, in 8 rows (128 glyphs), or
// in 16 (256) when it is taller than wide.
struct GlyphGrid {
  int32_t count;
  int32_t width;
  int32_t height;
};
GlyphGrid GlyphGridOf(int16_t w, int16_t h) {
  const bool tall = w < h;
  return {tall ? 256 : 128, w / 16, tall ? h / 16 : h / 8};
}

// Room in upper memory for a font's glyphs, each an image of its own, the
// font's old glyphs already given back.
class FontRoom final : public ImageRoom {
 public:
  bool Fits(int64_t width, int64_t height) const override {
    if (width > INT16_MAX || height > INT16_MAX) return true;  // refused by the readers
    const GlyphGrid grid = GlyphGridOf(static_cast<int16_t>(width), static_cast<int16_t>(height));
    SoftImageBlocks glyph;
    if (!SoftImageBlocksOf(grid.width, grid.height, glyph)) return true;
    std::vector<uint32_t> sizes;
    for (int32_t i = 0; i < grid.count; ++i) sizes.insert(sizes.end(), glyph.sizes, glyph.sizes + 2);
    return UpperWouldFit(sizes);
  }
};

}  // namespace

bool BuildFontFromImage(FontGlyphs& font, const RgbaImage& image) {
  EmptyFont(font);
  const GlyphGrid grid =
      GlyphGridOf(static_cast<int16_t>(image.width), static_cast<int16_t>(image.height));
  font.glyphCount = grid.count;
  const int32_t glyphWidth = grid.width;
  const int32_t glyphHeight = grid.height;
  for (int32_t i = 0; i < font.glyphCount; ++i) {
    ImageRect rect{(i % 16) * glyphWidth, (i % 16) * glyphWidth + glyphWidth - 1,
                   (i / 16) * glyphHeight, (i / 16) * glyphHeight + glyphHeight - 1};
    // Cells of a size 0, or past the picture, stay empty.
    if (glyphWidth > 0 && glyphHeight > 0 && rect.left < image.width && rect.top < image.height) {
      ConvertToSoftImage(font.glyphs[i], image, 0, &rect);
    }
  }
  font.glyphWidth = static_cast<int16_t>(glyphWidth);
  font.glyphHeight = static_cast<int16_t>(glyphHeight);
  return true;
}

bool LoadFontFile(FontGlyphs& font, const char* path, int32_t key) {
  EmptyFont(font);
  RgbaImage image;
  const FontRoom room;
  if (!path || !ReadImageFile(image, path, key, &room)) return false;
  return BuildFontFromImage(font, image);
}

bool SoftRenderer::LoadFont(int32_t n, const char* path) {
  return IsFontNumber(n) && LoadFontFile(fonts[n], path, fontKeyColor);
}

void SoftRenderer::LoadDefaultFont(int32_t n) {
  if (!IsFontNumber(n)) return;
  EmptyFont(fonts[n]);
  // It takes its room whole, as a font file does, or none: refused, it
  // says so as a file too large for the room would.
  RgbaImage image;
  const FontRoom room;
  if (BuildDefaultFontImage(image) && AcceptImageSize("(built-in font)", image.width, image.height, &room)) {
    BuildFontFromImage(fonts[n], image);
  }
}

int32_t SoftRenderer::DrawText(int32_t n, const char* text, float x, float y, float) {
  if (IsFontNumber(n)) DrawFontText(fonts[n], text, ToInt32(x), ToInt32(y));
  return 0;
}

void SoftRenderer::DrawFontText(const FontGlyphs& font, const char* text, int32_t x, int32_t top) {
  if (!text) return;
  int64_t left = x;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    if (left > INT32_MAX) break;
    const SoftImage& glyph = font.glyphs[*c % font.glyphCount];
    DrawSoftImage(glyph, static_cast<int32_t>(left), top, 0, 0, glyph.width, glyph.height);
    left += font.glyphWidth;
  }
}

void SoftRenderer::GetFontGlyphSize(int32_t n, int32_t* w, int32_t* h) const {
  *w = IsFontNumber(n) ? fonts[n].glyphWidth : 0;
  *h = IsFontNumber(n) ? fonts[n].glyphHeight : 0;
}

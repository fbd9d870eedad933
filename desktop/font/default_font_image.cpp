/*
 * Paints the built-in font into an RGBA sheet. For each code 32..127 it walks the 8 x 8 cell at
 * the code's origin and asks BuiltinCellPixelAt what each pixel is.
 */
#include "desktop/font/default_font_image.h"

#include "desktop/font/builtin_font.h"

namespace {

void PaintPixel(uint8_t* rgba, uint8_t level) {
  rgba[0] = level;
  rgba[1] = level;
  rgba[2] = level;
  // Glyph and outline pixels both get full alpha.
  rgba[3] = 255;
}

}  // namespace

bool BuildDefaultFontImage(RgbaImage& image) {
  // On failure nothing is painted and the image is left as SizeImage leaves it.
  if (!SizeImage(image, kBuiltinSheetWidth, kBuiltinSheetHeight)) return false;
  for (int code = kBuiltinFirstCode; code <= kBuiltinLastCode; ++code) {
    int cellX = 0;
    int cellY = 0;
    BuiltinCellOrigin(code, &cellX, &cellY);
    for (int y = 0; y < kBuiltinCellSize; ++y) {
      for (int x = 0; x < kBuiltinCellSize; ++x) {
        uint8_t* pixel = image.PixelAt(cellX + x, cellY + y);
        switch (BuiltinCellPixelAt(code, x, y)) {
          case BuiltinCellPixel::kGlyph: PaintPixel(pixel, 255); break;
          case BuiltinCellPixel::kOutline: PaintPixel(pixel, kBuiltinOutlineLevel); break;
          // Empty pixels keep whatever SizeImage left in them.
          case BuiltinCellPixel::kEmpty: break;
        }
      }
    }
  }
  return true;
}

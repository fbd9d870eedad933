#include "tools/mediagen/font_sheet.h"

#include "desktop/font/default_font_image.h"

// The sheet is the engine's own built-in font picture.
ArtImage PaintFontSheet() {
  RgbaImage font;
  if (!BuildDefaultFontImage(font)) return ArtImage();
  ArtImage sheet(font.width, font.height);
  for (int y = 0; y < font.height; ++y) {
    for (int x = 0; x < font.width; ++x) {
      const uint8_t* p = font.PixelAt(x, y);
      if (p[3] != 0) sheet.Set(x, y, {p[0], p[1], p[2]});
    }
  }
  return sheet;
}

#include "tools/mediagen/font_sheet.h"

#include "desktop/font/builtin_font.h"

ArtImage PaintFontSheet() {
  ArtImage sheet(kBuiltinSheetWidth, kBuiltinSheetHeight);
  const Rgb8 glyph{255, 255, 255};
  const Rgb8 outline{kBuiltinOutlineLevel, kBuiltinOutlineLevel, kBuiltinOutlineLevel};
  for (int code = kBuiltinFirstCode; code <= kBuiltinLastCode; ++code) {
    int cx = 0, cy = 0;
    BuiltinCellOrigin(code, &cx, &cy);
    for (int y = 0; y < kBuiltinCellSize; ++y) {
      for (int x = 0; x < kBuiltinCellSize; ++x) {
        switch (BuiltinCellPixelAt(code, x, y)) {
          case BuiltinCellPixel::kGlyph: sheet.Set(cx + x, cy + y, glyph); break;
          case BuiltinCellPixel::kOutline: sheet.Set(cx + x, cy + y, outline); break;
          case BuiltinCellPixel::kEmpty: break;
        }
      }
    }
  }
  return sheet;
}

/*
 * Draws scaled lettering from the built-in 5 x 6 glyphs, with a peaked A swapped in by
 * LetteringPixel. ForEachGlyphPixel walks every set glyph pixel of a string at a scale and hands
 * its screen position and glyph row to a painter. DrawText makes up to three passes: the optional
 * shadow outline, the outline, then the gradient fill, each overwriting the last. TextWidth leaves
 * out the spacing after the last character, and DrawTextCentred uses it to centre a string.
 */
#include "tools/mediagen/pixel_text.h"

#include "desktop/font/builtin_font.h"

namespace {

// The built-in "A" has a flat top and reads as "R" once scaled up; the
// lettering of the pictures draws its own, with a peak.
constexpr const char* kLetterA[kBuiltinGlyphRows] = {"..#..", ".#.#.", ".###.", ".#.#.", ".#.#.",
                                                     "....."};

}  // namespace

bool LetteringPixel(int code, int column, int row) {
  if (code == 'A' && column >= 0 && column < kBuiltinGlyphColumns && row >= 0 &&
      row < kBuiltinGlyphRows) {
    // kLetterA is indexed by row first; each string is one row of five columns.
    return kLetterA[row][column] == '#';
  }
  return BuiltinGlyphPixel(code, column, row);
}

namespace {

template <class Paint>
void ForEachGlyphPixel(int x, int y, const std::string& text, int scale, Paint paint) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]);
    // Each character advances the glyph width plus one spacing column, times scale: at scale 3 the
    // second character starts 18 pixels right of x.
    const int gx = x + static_cast<int>(i) * (kBuiltinGlyphColumns + 1) * scale;
    for (int row = 0; row < kBuiltinGlyphRows; ++row) {
      for (int column = 0; column < kBuiltinGlyphColumns; ++column) {
        // The glyph row is passed on so the fill pass can grade the colour down the glyph.
        if (LetteringPixel(code, column, row)) paint(gx + column * scale, y + row * scale, row);
      }
    }
  }
}

}  // namespace

int TextWidth(const std::string& text, int scale) {
  if (text.empty()) return 0;
  // No spacing after the last character: three characters at scale 2 give (3 * 6 - 1) * 2 = 34.
  return (static_cast<int>(text.size()) * (kBuiltinGlyphColumns + 1) - 1) * scale;
}

void DrawText(ArtImage* image, int x, int y, const std::string& text, const TextStyle& style) {
  const int s = style.scale;
  const int o = style.outlineWidth;
  const Rgb8 outline = ToRgb8(style.outline);
  // The shadow outline is drawn one glyph pixel (s screen pixels) down-right, before the outline
  // and fill cover it.
  if (style.dropShadow) {
    ForEachGlyphPixel(x + s, y + s, text, s, [&](int px, int py, int) {
      // Each glyph pixel becomes an s x s block grown by o on every side, so neighbouring blocks
      // merge into one solid outline.
      image->FillRect(px - o, py - o, s + 2 * o, s + 2 * o, outline);
    });
  }
  ForEachGlyphPixel(x, y, text, s, [&](int px, int py, int) {
    image->FillRect(px - o, py - o, s + 2 * o, s + 2 * o, outline);
  });
  // The gradient spans the glyph's full height in screen pixels: 0 on its top line, 1 on its
  // bottom.
  const float span = static_cast<float>(kBuiltinGlyphRows * s - 1);
  ForEachGlyphPixel(x, y, text, s, [&](int px, int py, int row) {
    for (int dy = 0; dy < s; ++dy) {
      const float t = span > 0 ? static_cast<float>(row * s + dy) / span : 0.0f;
      image->FillRect(px, py + dy, s, 1, ToRgb8(Mix(style.top, style.bottom, t)));
    }
  });
}

void DrawTextCentred(ArtImage* image, int centreX, int y, const std::string& text,
                     const TextStyle& style) {
  DrawText(image, centreX - TextWidth(text, style.scale) / 2, y, text, style);
}

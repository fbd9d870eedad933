/*
 * Font commands keep the current font number in engineSettings and draw with it through the
 * renderer. FontNumber truncates font numbers and holds them to 0..kFontCount - 1.
 */
#include "desktop/font_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/number_text.h"
#include "core/pakette_archive.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

int32_t FontNumber(double n) {
  const int32_t f = ToInt32(n);
  // Out-of-range numbers are clamped rather than rejected: -3 gives 0 and 40 gives kFontCount - 1.
  return f < 0 ? 0 : (f >= kFontCount ? kFontCount - 1 : f);
}

void DrawInCurrentFont(const char* text, double x, double y) {
  if (!engineSettings.renderer) return;
  engineSettings.renderer->DrawText(engineSettings.currentFont, text, ToFloat(x), ToFloat(y), 0.0f);
}

}  // namespace

void LOADGLYPHSHEET(BasicString name, double n) {
  const int32_t f = FontNumber(n);
  // The font becomes current even without a renderer or when loading fails.
  engineSettings.currentFont = f;
  ZezaROZaderozi* renderer = engineSettings.renderer;
  if (!renderer) return;
  char path[1024];
  if (ResolvePaketteFile(engineSettings.mediaArchive, name.GetText(), path, sizeof path) != 0 &&
      renderer->LoadFont(f, path)) {
    return;
  }
  // An unresolved name or a failed load gives the slot the built-in font.
  renderer->LoadDefaultFont(f);
}

void SELECTFONT(double n) { engineSettings.currentFont = FontNumber(n); }

void QUERYFONTSIZE(double* width, double* height) {
  int32_t w = 0;
  int32_t h = 0;
  // Without a renderer, the size reads as 0 by 0.
  if (engineSettings.renderer) engineSettings.renderer->GetFontGlyphSize(engineSettings.currentFont, &w, &h);
  *width = w;
  *height = h;
}

void DRAWTEXTAT(const BasicString& text, double x, double y) {
  DrawInCurrentFont(text.GetText(), x, y);
}

void DRAWNUMBERAT(double number, double x, double y) {
  char text[kNumberTextSize];
  // The number's text is written into the local buffer of kNumberTextSize bytes and drawn from
  // there.
  DrawInCurrentFont(WriteNumberText(number, text), x, y);
}

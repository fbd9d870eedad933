#pragma once
// The built-in 5x6 font: the one glyph table of the project, used when a font
// file cannot be read and by the media generator for the font sheets.

#include <cstdint>

// The glyph table covers character codes 32..127.
constexpr int kBuiltinFirstCode = 32;
constexpr int kBuiltinLastCode = 127;
constexpr int kBuiltinGlyphColumns = 5;
constexpr int kBuiltinGlyphRows = 6;

// The sheet the built-in font fills: 16 x 8 cells of 8 x 8 pixels.
constexpr int kBuiltinSheetWidth = 128;
constexpr int kBuiltinSheetHeight = 64;
constexpr int kBuiltinCellSize = 8;

// Outline grey around every glyph pixel.
constexpr uint8_t kBuiltinOutlineLevel = 8;

// Bit (5 x row + column) of the word is set where the glyph has a pixel;
// codes outside 32..127 have an empty glyph.
uint32_t BuiltinGlyphWord(int code);

// Glyph pixel of a code; columns 0..4 and rows 0..5, anything else unset.
bool BuiltinGlyphPixel(int code, int column, int row);

enum class BuiltinCellPixel : uint8_t { kEmpty, kGlyph, kOutline };

// Pixel (x, y) of a code's 8 x 8 cell: the glyph sits one pixel in from the
// cell's top-left corner and is ringed by a one-pixel outline (four
// neighbours, no diagonals).
BuiltinCellPixel BuiltinCellPixelAt(int code, int x, int y);

// Top-left corner of a code's cell on the sheet (codes 32..127: rows 2..7).
void BuiltinCellOrigin(int code, int* x, int* y);

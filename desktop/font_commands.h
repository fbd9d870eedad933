#pragma once
// Bitmap font commands.

#include "core/basic_string.h"

// Loads font n (0..31) from an image, or the built-in font when that fails,
// and makes it the current font.
void LOADGLYPHSHEET(BasicString name, double n);
// Makes font n (truncated, held to 0..31) the current font.
void SELECTFONT(double n);
// Glyph width and height of the current font.
void QUERYFONTSIZE(double* width, double* height);
// Draws text in the current font with its top-left at (x, y).
void DRAWTEXTAT(const BasicString& text, double x, double y);
// Draws the number as the string type writes it (10 significant digits).
void DRAWNUMBERAT(double number, double x, double y);

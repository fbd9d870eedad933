#pragma once
// Commands that grab the screen into sprites and save the screen or a
// sprite as an image file: PNG for names ending in ".png" (any case), else
// a 24-bit BMP, the transparent colour kept. Names are used as they are,
// never looked up in the media archive.

#include "core/basic_string.h"

// Copies the screen rectangle with its top-left corner at (x, y) into
// sprite n; 1, or 0 for a sprite number outside the table.
double GRABSCREENTOSPRITE(double n, double x, double y, double w, double h);
// 1 when the file was written, else 0.
double WRITESCREENFILE(const BasicString& name);
double WRITESPRITEFILE(const BasicString& name, double n);

#pragma once
// The PNG writer of saved images: 8-bit RGBA, no interlacing, no palette.

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "desktop/image/image_sink.h"

// Writes width x height pixels of blue, green, red, alpha, rows top-down,
// width * 4 bytes a row, as an RGBA PNG. False on any libpng error.
bool EncodePng(ImageSink& sink, const uint8_t* pixels, int32_t width, int32_t height);

// The same into a file that is deleted and created anew; after a libpng
// error the partly written file remains.
bool WritePngFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// libpng's write function: writes all count bytes to the sink.
void PngWriteCallback(png_structp png, png_bytep data, size_t count);
// libpng's flush function: the sink is flushed when it is closed.
void PngFlushCallback(png_structp png);

#pragma once
// The uncompressed 24-bit BMP writer of saved images.

#include <cstdint>

#include "desktop/image/image_sink.h"

// Writes a 24-bit BMP of width x height. pixels holds blue, green, red per
// pixel, rows bottom-up, bufferWidth pixels a row; rows are stored as they
// are, padded with zeros to 4 bytes. Pixels equal to the stored key
// (see image_saving.h) are written as the colour 0x8000FF.
bool EncodeBmp(ImageSink& sink, const uint8_t* pixels, int32_t width, int32_t height,
               int32_t bufferWidth, uint32_t storedKey);

// The same into a file that is deleted and created anew.
bool WriteBmpFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t bufferWidth, uint32_t storedKey);

#pragma once
// The engine's own BMP reader: 1, 4 and 8 bits with a palette, 24 and 32
// bits direct; the 12-byte core header and the 40-byte header; rows stored
// bottom-up or (negative height) top-down. No compression.

#include <cstdint>

#include "desktop/image/image_size_limit.h"
#include "desktop/image/image_source.h"
#include "desktop/image/rgba_image.h"

// Largest width and height a BMP may declare.
inline constexpr int32_t kMaxBmpSide = 32767;

// Decodes the BMP file at path into image; key-coloured pixels become
// (0, 0, 0, 0). False on any failure, with the image emptied; a picture
// the room cannot hold is refused from the header.
bool ReadBmpImage(RgbaImage& image, const char* path, int32_t key,
                  const ImageRoom* room = nullptr);

// The same from any source.
bool DecodeBmpImage(RgbaImage& image, ImageSource& source, int32_t key);

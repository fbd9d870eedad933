#pragma once
// The loaders' way in: the BMP reader first, then PNG with the same name.

#include <cstdint>

#include "desktop/image/rgba_image.h"

// Reads path into image with the colour key; false when neither reader
// accepts the file or the picture is empty.
bool ReadImageFile(RgbaImage& image, const char* path, int32_t key);

#pragma once
// The loaders' way in: the BMP reader first, then PNG with the same name.

#include <cstdint>

#include "desktop/image/image_size_limit.h"
#include "desktop/image/rgba_image.h"

// Reads path into image with the colour key; false when neither reader
// accepts the file or the picture is empty. A picture the room cannot hold
// is refused from its header, before anything is decoded.
bool ReadImageFile(RgbaImage& image, const char* path, int32_t key,
                   const ImageRoom* room = nullptr);

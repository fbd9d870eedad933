/*
 * Tries the BMP reader, then the PNG reader on the same path, and refuses any result with a zero
 * side.
 */
#include "desktop/image/read_image_file.h"

#include "desktop/image/bmp_reader.h"
#include "desktop/image/png_reader.h"

bool ReadImageFile(RgbaImage& image, const char* path, int32_t key, const ImageRoom* room) {
  if (!ReadBmpImage(image, path, key, room) && !ReadPngImage(image, path, key, room)) return false;
  return image.width > 0 && image.height > 0;
}

#include "desktop/image/read_image_file.h"

#include "desktop/image/bmp_reader.h"
#include "desktop/image/png_reader.h"

bool ReadImageFile(RgbaImage& image, const char* path, int32_t key) {
  if (!ReadBmpImage(image, path, key) && !ReadPngImage(image, path, key)) return false;
  return image.width > 0 && image.height > 0;
}

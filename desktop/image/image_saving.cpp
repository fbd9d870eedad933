/*
 * Picks the format from the name and shapes a GL read-back buffer for it: the BMP writer takes the
 * bottom-up BGR rows as they are, while the PNG path first builds a top-down copy of four bytes a
 * pixel.
 */
#include "desktop/image/image_saving.h"

#include <cstring>
#include <memory>
#include <new>

#include "desktop/image/bmp_writer.h"
#include "desktop/image/png_writer.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The read-back rows turned top-down, 4 bytes a pixel, keyed pixels clear.
bool SavePng(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
             int32_t bufferWidth, uint32_t storedKey) {
  const size_t bytes = static_cast<size_t>(int64_t{width} * height * 4);
  // A zero-sized picture still allocates one byte, so a null result means only that memory ran
  // out.
  std::unique_ptr<uint8_t[]> rgba(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
  if (!rgba) return false;
  for (int32_t j = 0; j < height; ++j) {
    // Output row j takes buffer row height - 1 - j: with height 3, row 0 comes from buffer row 2.
    const uint8_t* in = pixels + int64_t{height - 1 - j} * bufferWidth * 3;
    uint8_t* out = rgba.get() + int64_t{j} * width * 4;
    for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
      const bool keyed = MatchesStoredKey(storedKey, in[2], in[1], in[0]);
      out[0] = keyed ? 0xFF : in[0];
      out[1] = keyed ? 0x00 : in[1];
      out[2] = keyed ? 0x00 : in[2];
      out[3] = keyed ? 0x00 : 0xFF;
    }
  }
  return WritePngFile(path, rgba.get(), width, height);
}

}  // namespace

bool IsPngName(const char* path) {
  const size_t length = std::strlen(path);
  // A name of just ".png" is not a PNG name; length above 4 also keeps end inside the string.
  if (length <= 4) return false;
  const char* end = path + length - 4;
  return end[0] == '.' && Lower(end[1]) == 'p' && Lower(end[2]) == 'n' && Lower(end[3]) == 'g';
}

bool SaveImage(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
               int32_t bufferWidth, int32_t bufferHeight, uint32_t storedKey) {
  if (width < 0 || height < 0 || width > bufferWidth || height > bufferHeight) return false;
  // A null buffer is accepted only for an empty picture.
  if (!pixels && width > 0 && height > 0) return false;
  if (IsPngName(path)) return SavePng(path, pixels, width, height, bufferWidth, storedKey);
  return WriteBmpFile(path, pixels, width, height, bufferWidth, storedKey);
}

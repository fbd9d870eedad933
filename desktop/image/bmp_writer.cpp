/*
 * Writes the 54-byte header, then the rows one at a time through an ImageSink; WriteBmpFile runs
 * EncodeBmp into a file sink whose new file replaces the old one only when Commit follows a full
 * encode.
 */
#include "desktop/image/bmp_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/little_endian.h"
#include "desktop/image/image_file.h"
#include "desktop/image/image_saving.h"

namespace {

// Data at byte 54, a 40-byte info header, one plane, 24 bits, compression left 0, and a resolution
// of 10000 pixels per metre; a positive height marks rows stored bottom-up, as the input already
// is.
void FillHeader(uint8_t* h, int32_t width, int32_t height, uint32_t fileSize) {
  std::memset(h, 0, 54);
  h[0] = 'B';
  h[1] = 'M';
  StoreLe32(h + 2, fileSize);
  StoreLe32(h + 10, 54);
  StoreLe32(h + 14, 40);
  StoreLe32(h + 18, static_cast<uint32_t>(width));
  StoreLe32(h + 22, static_cast<uint32_t>(height));
  StoreLe16(h + 26, 1);
  StoreLe16(h + 28, 24);
  StoreLe32(h + 38, 10000);
  StoreLe32(h + 42, 10000);
}

}  // namespace

bool EncodeBmp(ImageSink& sink, const uint8_t* pixels, int32_t width, int32_t height,
               int32_t bufferWidth, uint32_t storedKey) {
  if (width < 0 || height < 0 || bufferWidth < width) return false;
  // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
  const int64_t rowBytes = (int64_t{width} * 3 + 3) / 4 * 4;
  const int64_t fileSize = rowBytes * height + 54;
  // The header's size field holds 32 bits, so a larger picture is refused before any byte is
  // written.
  if (fileSize > UINT32_MAX) return false;
  uint8_t header[54];
  FillHeader(header, width, height, static_cast<uint32_t>(fileSize));
  if (!sink.Write(header, sizeof header)) return false;

  // Zeroed once: the padding at the end of every row stays 0.
  std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[static_cast<size_t>(rowBytes)]());
  if (!row) return false;
  for (int32_t q = 0; q < height; ++q) {
    const uint8_t* in = pixels + int64_t{q} * bufferWidth * 3;
    for (int32_t x = 0; x < width; ++x, in += 3) {
      uint8_t* out = row.get() + int64_t{x} * 3;
      // The buffer is blue, green, red per pixel, so in[2] is red.
      const bool keyed = MatchesStoredKey(storedKey, in[2], in[1], in[0]);
      out[0] = keyed ? 0x80 : in[0];
      out[1] = keyed ? 0x00 : in[1];
      out[2] = keyed ? 0xFF : in[2];
    }
    if (!sink.Write(row.get(), static_cast<size_t>(rowBytes))) return false;
  }
  return true;
}

bool WriteBmpFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t bufferWidth, uint32_t storedKey) {
  ImageFileSink file;
  if (!file.Create(path)) return false;
  // Commit runs only after a full encode; on any failure the old file is left as it was.
  return EncodeBmp(file, pixels, width, height, bufferWidth, storedKey) && file.Commit();
}

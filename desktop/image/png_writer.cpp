/*
 * Encodes top-down blue, green, red, alpha pixels as an RGBA PNG through a sink. EncodePng points
 * one row at every width * 4 bytes and creates the libpng structures. WriteRows then makes every
 * libpng call under its own setjmp, so any error comes back as false. The structures are destroyed
 * on both outcomes. WritePngFile commits the file only after a successful encode.
 */
#include "desktop/image/png_writer.h"

#include <csetjmp>
#include <memory>
#include <new>

#include "desktop/image/image_file.h"

namespace {

// Every libpng error of the writing lands in the setjmp here.
bool WriteRows(png_structp png, png_infop info, ImageSink& sink, png_bytepp rows,
               int32_t width, int32_t height) {
  // libpng's errors jump back into this frame, so every writing call below has to run while it is
  // live.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &sink, PngWriteCallback, PngFlushCallback);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_packing(png);
  // Makes libpng take the input bytes as blue, green, red, alpha, which matches the caller's
  // layout, and write them out as RGBA.
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

void PngWriteCallback(png_structp png, png_bytep data, size_t count) {
  ImageSink* sink = static_cast<ImageSink*>(png_get_io_ptr(png));
  if (count == 0 || !sink) return;
  // A short write becomes a libpng error, which lands in the setjmp in WriteRows.
  if (!sink->Write(data, count)) png_error(png, "Write Error");
}

void PngFlushCallback(png_structp) {}

bool EncodePng(ImageSink& sink, const uint8_t* pixels, int32_t width, int32_t height) {
  if (width < 0 || height < 0) return false;
  std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[static_cast<size_t>(height) + 1]);
  if (!rows) return false;
  for (int32_t j = 0; j < height; ++j)
    rows[j] = const_cast<uint8_t*>(pixels) + int64_t{j} * width * 4;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  const bool written = info && WriteRows(png, info, sink, rows.get(), width, height);
  // This runs whether or not writing succeeded. The info structure is passed only when it was
  // created.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return written;
}

bool WritePngFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
  ImageFileSink file;
  if (!file.Create(path)) return false;
  return EncodePng(file, pixels, width, height) && file.Commit();
}

#pragma once
// PNG reading through libpng. One reader is open at a time for the whole
// process: OpenPngReader, then ReadPngRows once, then ClosePngReader.
// Palette, low-bit grey and tRNS are expanded, 16-bit samples stripped, so
// the rows come out as 8-bit grey (1 channel), RGB (3) or RGBA (4).

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "desktop/image/image_size_limit.h"
#include "desktop/image/image_source.h"
#include "desktop/image/rgba_image.h"

// Largest width and height a PNG may declare.
inline constexpr int32_t kMaxPngSide = 32767;

// The decoded row layout of the open reader.
struct PngRowLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int32_t channels = 0;
};

// Opens path and reads the PNG header; reports the row layout.
bool OpenPngReader(const char* path, int32_t* width, int32_t* height, int32_t* rowBytes,
                   int32_t* channels);

// The same over any source, which must outlive the reader. name is used in
// the refusal messages only.
bool OpenPngSource(ImageSource& source, const char* name, PngRowLayout& layout);

// Points rows[y] at pixels + y * rowBytes for every row and decodes the whole
// image into them. False on a libpng error (a damaged or truncated file); the
// rows are then not to be used.
bool ReadPngRows(uint8_t* pixels, uint8_t** rows);

// Destroys the libpng structures and closes the file, whichever are open.
void ClosePngReader();

// Decodes a PNG file into image: 3-channel pixels matching the key become
// (0, 0, 0, 0); PNG alpha passes unchanged; grey is never keyed. False on
// failure, with the image untouched; a picture the room cannot hold is
// refused from the header.
bool ReadPngImage(RgbaImage& image, const char* path, int32_t key,
                  const ImageRoom* room = nullptr);

// The same from any source.
bool DecodePngImage(RgbaImage& image, ImageSource& source, int32_t key);

// libpng's read function: reads exactly count bytes from the open source.
void PngReadCallback(png_structp png, png_bytep destination, size_t count);

/*
 * Encodes a PngPicture with libpng's writer into a byte vector. A write callback appends to the
 * vector, and a setjmp point catches libpng errors so that BuildPng returns an empty vector
 * instead. The picture's rows are handed over as pointers into its packed row bytes. The palette,
 * a tRNS alpha list or a single transparent grey or RGB colour is added to the header before the
 * image is written.
 */
#include "tests/image/support/png_builder.h"

#include <png.h>

#include <csetjmp>

namespace {

void AppendBytes(png_structp png, png_bytep data, size_t count) {
  // The io pointer is the output vector given to png_set_write_fn in Write.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void NoFlush(png_structp) {}

bool Write(png_structp png, png_infop info, const PngPicture& p, png_bytepp rows,
           std::vector<uint8_t>* out) {
  // libpng jumps back here on any error, making Write return false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
               p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (size_t i = 0; i < p.palette.size() && i < 256; ++i)
    palette[i] = {p.palette[i].r, p.palette[i].g, p.palette[i].b};
  if (!p.palette.empty()) png_set_PLTE(png, info, palette, static_cast<int>(p.palette.size()));
  png_color_16 colour{};
  colour.gray = p.trnsGrey;
  colour.red = p.trnsRed;
  colour.green = p.trnsGreen;
  colour.blue = p.trnsBlue;
  // A tRNS alpha list takes precedence over the single transparent colour.
  if (!p.tRNS.empty())
    png_set_tRNS(png, info, p.tRNS.data(), static_cast<int>(p.tRNS.size()), nullptr);
  else if (p.greyOrRgbTRNS)
    png_set_tRNS(png, info, nullptr, 0, &colour);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<uint8_t> BuildPng(const PngPicture& p) {
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(p.height);
  // The stride is the row bytes divided by the height; a zero height gives no rows.
  const size_t rowBytes = p.height ? p.rows.size() / p.height : 0;
  for (uint32_t y = 0; y < p.height; ++y)
    rows[y] = const_cast<uint8_t*>(p.rows.data()) + y * rowBytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool ok = Write(png, info, p, rows.data(), &out);
  // The write structures are destroyed whether or not writing succeeded.
  png_destroy_write_struct(&png, &info);
  if (!ok) out.clear();
  return out;
}

PngPicture LowBitPng(uint32_t width, uint32_t height, int type) {
  PngPicture p;
  p.width = width;
  p.height = height;
  p.colourType = type;
  p.bitDepth = 1;
  // Each 1-bit row takes (width + 7) / 8 bytes, all zero, so every pixel is index 0 or grey 0.
  p.rows.assign((width + 7) / 8 * size_t{height}, 0);
  if (type == PNG_COLOR_TYPE_PALETTE) p.palette = {{10, 20, 30}, {40, 50, 60}};
  return p;
}

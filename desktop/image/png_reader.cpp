#include "desktop/image/png_reader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "desktop/image/image_file.h"
#include "desktop/image/image_size_limit.h"

namespace {

// Deflate never expands data more than 1032 times, so a file can only hold
// so many pixels; a header claiming more is refused before any buffer is made.
constexpr int64_t kMaxInflateRatio = 1032;

// The process-wide reader.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ImageFileSource file;
  PngRowLayout layout;  // of the open image; height 0 until a header was accepted
};

PngReader& Reader() {
  static PngReader reader;
  return reader;
}

void RequestTransforms(png_structp png) {
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_tRNS_to_alpha(png);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_interlace_handling(png);
}

// False when the file is too short for the pixels its header claims: they
// take rawBytes before compression, and deflate shrinks at most 1032 times.
bool PixelsFitFile(png_structp png, png_infop info, int64_t fileLength) {
  const int64_t bits = int64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info);
  const int64_t rowBytes = (int64_t{png_get_image_width(png, info)} * bits + 7) / 8;
  const int64_t rawBytes = rowBytes * png_get_image_height(png, info);
  return rawBytes / kMaxInflateRatio <= fileLength;
}

// The checks on the decoded layout; the two refusals print as they always did.
bool AcceptLayout(png_structp png, png_infop info, const char* name, PngRowLayout& layout) {
  const int channels = png_get_channels(png, info);
  if (channels != 1 && channels != 3 && channels != 4) return false;
  const int depth = png_get_bit_depth(png, info);
  if (depth != 8) {
    std::printf("File %s has bit depth %d.\n", name, depth);
    std::printf("Only bit depth of 8 is supported.\n");
    return false;
  }
  const int type = png_get_color_type(png, info);
  if (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_RGB &&
      type != PNG_COLOR_TYPE_RGB_ALPHA) {
    std::printf("File %s has unsupported color type.\n", name);
    std::printf("Types GRAY, RGB and RGB_ALPHA are supported.\n");
    return false;
  }
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if (width < 1 || width > kMaxPngSide || height < 1 || height > kMaxPngSide) return false;
  if (rowBytes != size_t{width} * static_cast<size_t>(channels)) return false;
  layout.width = static_cast<int32_t>(width);
  layout.height = static_cast<int32_t>(height);
  layout.rowBytes = static_cast<int32_t>(rowBytes);
  layout.channels = channels;
  return true;
}

// Runs under the caller's setjmp: every libpng error lands there.
bool ReadHeader(png_structp png, png_infop info, const char* name, int64_t fileLength,
                const ImageRoom* room, PngRowLayout& layout) {
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  // Only the header, palette, transparency and pixels are used; every other
  // chunk is skipped unread. libpng would allocate and clear what a text
  // chunk claims (2 GB in a 44-byte file) before finding the file too short.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  if (!AcceptImageSize(name, png_get_image_width(png, info), png_get_image_height(png, info),
                       room) ||
      !PixelsFitFile(png, info, fileLength)) {
    return false;
  }
  RequestTransforms(png);
  png_read_update_info(png, info);
  return AcceptLayout(png, info, name, layout);
}

void PointRows(uint8_t* pixels, uint8_t** rows, const PngRowLayout& layout) {
  for (int32_t y = 0; y < layout.height; ++y) rows[y] = pixels + int64_t{y} * layout.rowBytes;
}

void CopyRow(uint8_t* out, const uint8_t* in, int32_t width, int32_t channels, int32_t key) {
  if (channels == 4) {
    std::memcpy(out, in, static_cast<size_t>(width) * 4);
  } else if (channels == 3) {
    for (int32_t x = 0; x < width; ++x, out += 4, in += 3) StoreKeyedPixel(out, in[0], in[1], in[2], key);
  } else {
    for (int32_t x = 0; x < width; ++x, out += 4, ++in) out[0] = out[1] = out[2] = in[0], out[3] = 255;
  }
}

void CopyRows(RgbaImage& image, const uint8_t* pixels, const PngRowLayout& layout, int32_t key) {
  for (int32_t y = 0; y < layout.height; ++y) {
    CopyRow(image.PixelAt(0, y), pixels + int64_t{y} * layout.rowBytes, layout.width,
            layout.channels, key);
  }
}

bool DecodeOpenReader(RgbaImage& image, const PngRowLayout& layout, int32_t key) {
  const size_t bytes = static_cast<size_t>(int64_t{layout.height} * layout.rowBytes);
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
  std::unique_ptr<uint8_t*[]> rows(new (std::nothrow) uint8_t*[static_cast<size_t>(layout.height)]);
  if (!pixels || !rows || !ReadPngRows(pixels.get(), rows.get())) return false;
  if (!SizeImage(image, layout.width, layout.height)) return false;
  CopyRows(image, pixels.get(), layout, key);
  return true;
}

}  // namespace

void PngReadCallback(png_structp png, png_bytep destination, size_t count) {
  ImageSource* source = static_cast<ImageSource*>(png_get_io_ptr(png));
  if (count == 0 || !source) return;
  if (!source->Read(destination, count)) png_error(png, "Read Error");
}

namespace {

// Sets the reader up over source, which the caller has made current.
bool StartReader(ImageSource& source, const char* name, const ImageRoom* room) {
  PngReader& reader = Reader();
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!reader.png) return false;
  reader.info = png_create_info_struct(reader.png);
  if (!reader.info) return false;
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_set_read_fn(reader.png, &source, PngReadCallback);
  return ReadHeader(reader.png, reader.info, name, source.Length(), room, reader.layout);
}

// Opens the file at path; its layout into layout.
bool OpenPngFile(const char* path, const ImageRoom* room, PngRowLayout& layout) {
  ClosePngReader();
  PngReader& reader = Reader();
  if (!reader.file.Open(path) || !StartReader(reader.file, path, room)) return false;
  layout = reader.layout;
  return true;
}

}  // namespace

bool OpenPngSource(ImageSource& source, const char* name, PngRowLayout& layout) {
  ClosePngReader();
  if (!StartReader(source, name, nullptr)) return false;
  layout = Reader().layout;
  return true;
}

bool OpenPngReader(const char* path, int32_t* width, int32_t* height, int32_t* rowBytes,
                   int32_t* channels) {
  PngRowLayout layout;
  if (!OpenPngFile(path, nullptr, layout)) return false;
  *width = layout.width;
  *height = layout.height;
  *rowBytes = layout.rowBytes;
  *channels = layout.channels;
  return true;
}

bool ReadPngRows(uint8_t* pixels, uint8_t** rows) {
  PngReader& reader = Reader();
  if (!reader.png || !reader.info || reader.layout.height == 0) return false;
  PointRows(pixels, rows, reader.layout);
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_image(reader.png, rows);
  return true;
}

void ClosePngReader() {
  PngReader& reader = Reader();
  if (reader.png) png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
  reader.png = nullptr;
  reader.info = nullptr;
  reader.file.Close();
  reader.layout = PngRowLayout{};
}

bool DecodePngImage(RgbaImage& image, ImageSource& source, int32_t key) {
  PngRowLayout layout;
  const bool ok = OpenPngSource(source, "", layout) && DecodeOpenReader(image, layout, key);
  ClosePngReader();
  return ok;
}

bool ReadPngImage(RgbaImage& image, const char* path, int32_t key, const ImageRoom* room) {
  PngRowLayout layout;
  const bool ok = OpenPngFile(path, room, layout) && DecodeOpenReader(image, layout, key);
  ClosePngReader();
  return ok;
}

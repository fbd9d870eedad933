#include "tools/mediagen/media_files.h"

#include <png.h>

#include <cstdio>

namespace {

class FileCloser {
 public:
  explicit FileCloser(FILE* file) : file_(file) {}
  ~FileCloser() {
    if (file_) std::fclose(file_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  FILE* get() const { return file_; }
  // Closes now and tells whether everything reached the file.
  bool Close() {
    const bool ok = file_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  FILE* file_;
};

void PutU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>* out, const char* tag) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(tag[i]));
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FileCloser file(std::fopen(path.c_str(), "wb"));
  if (!file.get()) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return file.Close();
}

// libpng reports errors by long jump; this function keeps the jump target
// free of objects with destructors.
bool WritePngRows(FILE* file, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool InKeyBucket(Rgb8 c) {
  return (c.r >> 3) == (kKeyColour.r >> 3) && (c.g >> 2) == (kKeyColour.g >> 2) &&
         (c.b >> 3) == (kKeyColour.b >> 3);
}

Rgb8 AvoidKeyBucket(Rgb8 c) {
  if (!InKeyBucket(c)) return c;
  c.g = 160;  // the nearest green outside the bucket
  return c;
}

bool WritePngFile(const std::string& path, const uint8_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(pixels + static_cast<size_t>(y) * width * 4);
  }
  FileCloser file(std::fopen(path.c_str(), "wb"));
  if (!file.get()) return false;
  if (!WritePngRows(file.get(), rows.data(), width, height)) return false;
  return file.Close();
}

bool WriteKeyedPng(const std::string& path, const ArtImage& image) {
  std::vector<uint8_t> bgra(image.Rgba().size());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const size_t i = (static_cast<size_t>(y) * image.Width() + x) * 4;
      const bool opaque = image.Opaque(x, y);
      const Rgb8 c = opaque ? AvoidKeyBucket(image.Get(x, y)) : kKeyColour;
      bgra[i] = c.b;
      bgra[i + 1] = c.g;
      bgra[i + 2] = c.r;
      bgra[i + 3] = opaque ? 255 : 0;
    }
  }
  return WritePngFile(path, bgra.data(), image.Width(), image.Height());
}

bool WriteBlackKeyedBmp(const std::string& path, const ArtImage& image) {
  const int width = image.Width();
  const int height = image.Height();
  const uint32_t rowBytes = static_cast<uint32_t>((width * 3 + 3) / 4 * 4);
  std::vector<uint8_t> out;
  out.reserve(54 + rowBytes * height);
  out.push_back('B');
  out.push_back('M');
  PutU32(&out, 54 + rowBytes * height);
  PutU32(&out, 0);
  PutU32(&out, 54);
  PutU32(&out, 40);
  PutU32(&out, static_cast<uint32_t>(width));
  PutU32(&out, static_cast<uint32_t>(height));
  PutU16(&out, 1);
  PutU16(&out, 24);
  PutU32(&out, 0);
  PutU32(&out, rowBytes * height);
  PutU32(&out, 2835);
  PutU32(&out, 2835);
  PutU32(&out, 0);
  PutU32(&out, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      Rgb8 c = image.Get(x, y);
      if (image.Opaque(x, y) && c.r == 0 && c.g == 0 && c.b == 0) c = {1, 1, 1};
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return WriteBytes(path, out);
}

bool WriteWaveFile(const std::string& path, const std::vector<int16_t>& samples,
                   int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(&out, "RIFF");
  PutU32(&out, 36 + dataBytes);
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  PutU32(&out, 16);
  PutU16(&out, 1);  // PCM
  PutU16(&out, 1);  // mono
  PutU32(&out, static_cast<uint32_t>(sampleRate));
  PutU32(&out, static_cast<uint32_t>(sampleRate) * 2);
  PutU16(&out, 2);
  PutU16(&out, 16);
  PutTag(&out, "data");
  PutU32(&out, dataBytes);
  for (int16_t s : samples) PutU16(&out, static_cast<uint16_t>(s));
  return WriteBytes(path, out);
}

#include "tests/mediagen/media_reading.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

std::string MediaPath(const std::string& name) { return std::string(QUORRAL_MEDIA_DIR) + "/" + name; }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

bool DecodePng(FILE* file, DecodedImage* image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  image->channels = png_get_channels(png, info);
  png_bytepp rows = png_get_rows(png, info);
  const bool ok = image->channels == 3 || image->channels == 4;
  if (ok) {
    image->rgba.assign(static_cast<size_t>(image->width) * image->height * 4, 0);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const png_bytep p = rows[y] + static_cast<size_t>(x) * image->channels;
        uint8_t* q = &image->rgba[image->Index(x, y)];
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        const bool keyed = p[0] == 32 && p[1] == 156 && p[2] == 0;
        q[3] = image->channels == 4 ? p[3] : (keyed ? 0 : 255);
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

bool ReadPng(const std::string& path, DecodedImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const bool ok = DecodePng(file, image);
  std::fclose(file);
  return ok;
}

bool ReadBlackKeyedBmp(const std::string& path, DecodedImage* image) {
  const std::vector<uint8_t> b = ReadFileBytes(path);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 14) != 40) return false;
  if ((b[28] | b[29] << 8) != 24) return false;
  const int width = static_cast<int>(U32(b, 18));
  const int height = static_cast<int>(U32(b, 22));
  const size_t offset = U32(b, 10);
  const size_t row = static_cast<size_t>((width * 3 + 3) / 4 * 4);
  if (width <= 0 || height <= 0 || b.size() < offset + row * height) return false;
  image->width = width;
  image->height = height;
  image->channels = 3;
  image->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &b[offset + row * (height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint8_t* q = &image->rgba[image->Index(x, y)];
      q[0] = src[3 * x + 2];
      q[1] = src[3 * x + 1];
      q[2] = src[3 * x];
      q[3] = (q[0] | q[1] | q[2]) ? 255 : 0;
    }
  }
  return true;
}

DecodedImage FrameOf(const DecodedImage& strip, int frame) {
  constexpr int kSize = 48;
  const int perRow = strip.width / kSize;
  const int ox = (frame % perRow) * kSize;
  const int oy = (frame / perRow) * kSize;
  DecodedImage out;
  out.width = out.height = kSize;
  out.channels = strip.channels;
  out.rgba.assign(kSize * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    std::copy_n(strip.Pixel(ox, oy + y), kSize * 4, &out.rgba[out.Index(0, y)]);
  }
  return out;
}

bool ImagesOverlap(const DecodedImage& a, int xa, int ya, const DecodedImage& b, int xb, int yb) {
  const int left = std::max(xa, xb);
  const int right = std::min(xa + a.width, xb + b.width);
  const int top = std::max(ya, yb);
  const int bottom = std::min(ya + a.height, yb + b.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (a.Solid(x - xa, y - ya) && b.Solid(x - xb, y - yb)) return true;
    }
  }
  return false;
}

const DecodedImage& MediaImage(const std::string& name) {
  static std::vector<std::pair<std::string, DecodedImage>> cache;
  for (const auto& [key, image] : cache) {
    if (key == name) return image;
  }
  DecodedImage image;
  const bool bmp = name.size() > 4 && name.substr(name.size() - 4) == ".bmp";
  if (!(bmp ? ReadBlackKeyedBmp(MediaPath(name), &image) : ReadPng(MediaPath(name), &image))) {
    ADD_FAILURE() << "cannot read " << MediaPath(name);
  }
  cache.emplace_back(name, std::move(image));
  return cache.back().second;
}

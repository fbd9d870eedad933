#include "tests/fidelity/reference_pictures.h"

#include <cmath>
#include <cstdlib>

#include "desktop/image/read_image_file.h"

namespace {

void Plot(Picture& p, int32_t x, int32_t y, uint16_t c) {
  if (x < 0 || y < 0 || x >= kDumpWidth || y >= kDumpHeight) return;
  p[static_cast<size_t>(y) * kDumpWidth + x] = c;
}

int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }

// The program's sine, 16.16, in single precision throughout.
int32_t FixedSine(float a) {
  while (a > 360.0f) a -= 360.0f;
  while (a < 0.0f) a += 360.0f;
  if (a > 180.0f) a = 180.0f - a;
  const float r = a / 57.296f;
  float y = 1.2732446f * r - 0.40528795f * r * std::fabs(r);
  y = y + 0.225f * (y * std::fabs(y) - y);
  return static_cast<int32_t>(y * 65536.0f);
}

}  // namespace

Picture FilledPicture(uint16_t colour) {
  return Picture(size_t{kDumpWidth} * kDumpHeight, colour);
}

uint16_t Rgb565Of(uint32_t bgr) {
  return ToRgb565(static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8),
                  static_cast<uint8_t>(bgr >> 16));
}

void DrawBresenhamLine(Picture& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int32_t sx = Sign(x2 - x1), sy = Sign(y2 - y1);
  int32_t x = x1, y = y1;
  // Walk the major axis; the minor one steps when the error is positive.
  const bool steep = dx <= dy;
  const int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  int32_t e = 2 * minor - major;
  for (int32_t i = 0; i <= major; ++i) {
    Plot(p, x, y, c);
    if (e > 0) {
      (steep ? x : y) += steep ? sx : sy;
      e += 2 * minor - 2 * major;
    } else {
      e += 2 * minor;
    }
    (steep ? y : x) += steep ? sy : sx;
  }
}

void FillRectangle(Picture& p, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) {
  if (w < 0) x += w + 1, w = -w;
  if (h < 0) y += h + 1, h = -h;
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i) Plot(p, i, j, c);
}

uint16_t MixRgb565(uint16_t source, uint16_t destination, uint32_t a) {
  uint32_t out = 0;
  for (uint32_t f : {0xF800u, 0x07E0u, 0x001Fu}) {
    out |= ((((source & f) * a) >> 8) + (((destination & f) * (256 - a)) >> 8)) & f;
  }
  return static_cast<uint16_t>(out);
}

KeyedImage ReadKeyedImage(const char* path, int32_t keyBgr) {
  KeyedImage image;
  RgbaImage picture;
  if (!ReadImageFile(picture, path, keyBgr) || !picture.pixels) return image;
  image.width = picture.width;
  image.height = picture.height;
  image.key = Rgb565Of(static_cast<uint32_t>(keyBgr));
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint8_t* px = picture.PixelAt(x, y);
      const uint16_t c = px[3] == 0 ? image.key : ToRgb565(px[0], px[1], px[2]);
      image.hasKey = image.hasKey || c == image.key;
      image.pixels.push_back(c);
    }
  }
  return image;
}

KeyedImage RotatedImage(const KeyedImage& source, float degrees) {
  KeyedImage out;
  const int32_t s = 142 * std::max(source.width, source.height) / 100;
  out.width = out.height = s;
  out.key = source.key;
  out.pixels.resize(static_cast<size_t>(s) * s);
  const int32_t sine = FixedSine(degrees), cosine = FixedSine(degrees + 90.0f);
  const int32_t half = s >> 1;
  for (int32_t i = 0; i < s; ++i) {
    for (int32_t j = 0; j < s; ++j) {
      const int32_t dx = j - half, dy = i - half;
      const int32_t sx = ((dx * cosine) >> 16) - ((dy * sine) >> 16) + source.width / 2;
      const int32_t sy = ((dx * sine) >> 16) + ((dy * cosine) >> 16) + source.height / 2;
      const bool inside = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height;
      const uint16_t c = inside ? source.At(sx, sy) : source.key;
      out.hasKey = out.hasKey || c == out.key;
      out.pixels[static_cast<size_t>(i) * s + j] = c;
    }
  }
  return out;
}

void DrawStretched(Picture& p, const KeyedImage& image, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1) {
  const int32_t left = std::min(x0, x1), top = std::min(y0, y1);
  const int32_t w = std::max(x0, x1) - left, h = std::max(y0, y1) - top;
  if (w == 0 || h == 0 || image.pixels.empty()) return;
  const int32_t xs = 65536 / w, ys = 65536 / h;
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t c = 0; c < w; ++c) {
      const uint16_t px = image.At((c * image.width * xs) >> 16, (r * image.height * ys) >> 16);
      if (!(image.hasKey && px == image.key)) Plot(p, left + c, top + r, px);
    }
  }
}

void DrawRotoZoomedSprite(Picture& p, const KeyedImage& sprite, float x, float y, float degrees,
                          float zoom) {
  const KeyedImage copy = RotatedImage(sprite, degrees);
  const float zw = std::fabs(zoom * static_cast<float>(copy.width));
  const float zh = std::fabs(zoom * static_cast<float>(copy.height));
  const int32_t x0 = static_cast<int32_t>(x + (zw - static_cast<float>(sprite.width)) * -0.5f);
  const int32_t y0 = static_cast<int32_t>(y + (zh - static_cast<float>(sprite.height)) * -0.5f);
  DrawStretched(p, copy, x0, y0, x0 + static_cast<int32_t>(zw), y0 + static_cast<int32_t>(zh));
}

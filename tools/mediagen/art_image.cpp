/*
 * Keeps an RGBA image as one byte vector, four bytes per pixel in row order, with bounds-checked
 * access that ignores writes outside and reads black there. Set always writes alpha 255 and Clear
 * zeroes all four bytes, so each pixel is fully opaque or fully transparent. Paste and
 * MirroredLeftRight copy only opaque pixels, through Set.
 */
#include "tools/mediagen/art_image.h"

ArtImage::ArtImage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {}

Rgb8 ArtImage::Get(int x, int y) const {
  if (!Inside(x, y)) return {};
  const size_t i = Index(x, y);
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void ArtImage::Set(int x, int y, Rgb8 c) {
  if (!Inside(x, y)) return;
  const size_t i = Index(x, y);
  pixels_[i] = c.r;
  pixels_[i + 1] = c.g;
  pixels_[i + 2] = c.b;
  pixels_[i + 3] = 255;
}

void ArtImage::Clear(int x, int y) {
  if (!Inside(x, y)) return;
  const size_t i = Index(x, y);
  pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = pixels_[i + 3] = 0;
}

void ArtImage::FillRect(int x, int y, int w, int h, Rgb8 c) {
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, c);
  }
}

void ArtImage::Paste(const ArtImage& src, int x, int y) {
  for (int sy = 0; sy < src.Height(); ++sy) {
    for (int sx = 0; sx < src.Width(); ++sx) {
      if (src.Opaque(sx, sy)) Set(x + sx, y + sy, src.Get(sx, sy));
    }
  }
}

ArtImage ArtImage::MirroredLeftRight() const {
  ArtImage out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // Column x lands at width − 1 − x, so in a 48-wide image column 0 goes to 47.
      if (Opaque(x, y)) out.Set(width_ - 1 - x, y, Get(x, y));
    }
  }
  return out;
}

#pragma once
// The picture every painter of the generator draws into: 8-bit RGBA, rows
// from the top. Alpha is 0 (transparent) or 255: the media have hard edges.

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

class ArtImage {
 public:
  ArtImage() = default;
  ArtImage(int width, int height);  // all transparent

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  bool Opaque(int x, int y) const { return Inside(x, y) && pixels_[Index(x, y) + 3] != 0; }
  Rgb8 Get(int x, int y) const;
  void Set(int x, int y, Rgb8 c);  // opaque; ignored outside
  void Clear(int x, int y);        // transparent; ignored outside
  void FillRect(int x, int y, int w, int h, Rgb8 c);

  // Copies src with its top-left corner at (x, y); transparent pixels of
  // src leave the destination alone.
  void Paste(const ArtImage& src, int x, int y);
  ArtImage MirroredLeftRight() const;

  const std::vector<uint8_t>& Rgba() const { return pixels_; }

 private:
  size_t Index(int x, int y) const { return (static_cast<size_t>(y) * width_ + x) * 4; }
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

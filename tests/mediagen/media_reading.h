#pragma once
// Reading the generated media back for the tests, and the pixel-overlap test
// the game's hit and depth checks rely on.

#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
  int width = 0;
  int height = 0;
  int channels = 0;            // as stored in the file: 3 or 4
  std::vector<uint8_t> rgba;   // rows top-down; alpha as the engine sees it

  bool Solid(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && rgba[Index(x, y) + 3] != 0;
  }
  const uint8_t* Pixel(int x, int y) const { return &rgba[Index(x, y)]; }
  size_t Index(int x, int y) const { return (static_cast<size_t>(y) * width + x) * 4; }
};

std::string MediaPath(const std::string& name);

// PNG: alpha of a 4-channel file is kept; a 3-channel file is keyed on the
// game's transparent colour (32, 156, 0), as the engine's reader does.
bool ReadPng(const std::string& path, DecodedImage* image);

// 24-bit BMP keyed on black (the start-up font).
bool ReadBlackKeyedBmp(const std::string& path, DecodedImage* image);

// Whether the two images, drawn with their top-left corners at the given
// positions, share a solid pixel. Frames of 48 x 48 strips are cut out
// first by FrameOf.
bool ImagesOverlap(const DecodedImage& a, int xa, int ya, const DecodedImage& b, int xb, int yb);
DecodedImage FrameOf(const DecodedImage& strip, int frame);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The decoded file of the media folder, read once per test program; fails
// the calling test when it cannot be read.
const DecodedImage& MediaImage(const std::string& name);

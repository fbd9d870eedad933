#pragma once
// Writes BMP files of every layout the reader takes, from a picture given
// top-down, so the tests can compare the reader's pixels with the picture.

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct BmpPicture {
  int32_t width = 0;
  int32_t height = 0;        // rows of the picture, always positive here
  int bits = 24;             // 1, 4, 8, 24 or 32
  bool coreHeader = false;   // the 12-byte header instead of the 40-byte one
  bool topDown = false;      // stored with a negative height (40-byte header)
  std::vector<Rgb> palette;  // bits <= 8: written as the colour table
  std::vector<int> indices;  // bits <= 8: width * height palette indices, top-down
  std::vector<Rgb> colours;  // bits > 8: width * height colours, top-down
  uint8_t fourthByte = 0;    // 32 bits: the byte after blue, green, red
  uint8_t padding = 0xA5;    // row padding bytes; the reader must skip them
};

std::vector<uint8_t> BuildBmp(const BmpPicture& picture);

// The picture's colour at (x, y), from the palette or the colours.
Rgb PictureColour(const BmpPicture& picture, int32_t x, int32_t y);

// A picture of the given layout filled with a fixed pseudo-random pattern
// that uses every palette entry.
BmpPicture PatternPicture(int32_t width, int32_t height, int bits, bool coreHeader, bool topDown);

// Little-endian patching of built files.
void PutLe16(std::vector<uint8_t>& file, size_t offset, uint32_t value);
void PutLe32(std::vector<uint8_t>& file, size_t offset, uint32_t value);

#pragma once
// Writes PNG files with libpng from raw sample rows, in every colour type
// and bit depth the tests need.

#include <cstdint>
#include <vector>

#include "tests/image/support/bmp_builder.h"

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = 2;             // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows;      // the rows as PNG stores them, top-down, packed
  std::vector<Rgb> palette;       // palette images
  std::vector<uint8_t> tRNS;      // palette images: alpha per entry
  bool greyOrRgbTRNS = false;     // grey and RGB images: one transparent colour
  uint16_t trnsGrey = 0, trnsRed = 0, trnsGreen = 0, trnsBlue = 0;
};

// The PNG file; empty when libpng refused the picture.
std::vector<uint8_t> BuildPng(const PngPicture& picture);

// A 1-bit grey or palette picture of width x height, every sample 0: its
// file is a few kilobytes however many pixels it holds.
PngPicture LowBitPng(uint32_t width, uint32_t height, int type);

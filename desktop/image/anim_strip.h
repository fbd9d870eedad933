#pragma once
// Animation strips: frames of fw x fh pixels laid out row by row from the
// image's top-left corner, imageWidth / fw frames a row.

#include <cstdint>

// Where frame k lies in the image.
struct StripFrame {
  int32_t x = 0;
  int32_t y = 0;
  int32_t column = 0;
  int32_t row = 0;
};

// Finds frame k of a strip. False, and the frame is neither drawn nor
// tested, when a frame size is not positive, a frame is wider or taller than
// the image, or k lies outside the frames the image holds.
bool FindStripFrame(int32_t imageWidth, int32_t imageHeight, int32_t frameWidth,
                    int32_t frameHeight, int32_t k, StripFrame& frame);

/*
 * Places frame k of a strip in row-major order; partial frames at the right or bottom edge are not
 * counted.
 */
#include "desktop/image/anim_strip.h"

bool FindStripFrame(int32_t imageWidth, int32_t imageHeight, int32_t frameWidth,
                    int32_t frameHeight, int32_t k, StripFrame& frame) {
  if (frameWidth < 1 || frameHeight < 1 || frameWidth > imageWidth || frameHeight > imageHeight)
    return false;
  const int32_t perRow = imageWidth / frameWidth;
  const int64_t frames = int64_t{perRow} * (imageHeight / frameHeight);
  if (k < 0 || k >= frames) return false;
  // An image 100 wide with frames 30 wide holds 3 a row, so k = 4 is column 1, row 1, x = 30.
  frame.column = k % perRow;
  frame.row = k / perRow;
  frame.x = frameWidth * frame.column;
  frame.y = frameHeight * frame.row;
  return true;
}

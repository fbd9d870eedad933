/*
 * CopyAlphaMask fills a mask from a texture's alpha bytes, MaskSolidAt maps a screen point into
 * either that alpha mask or an in-place RGB565 image, and MasksOverlap samples a screen rectangle,
 * asking MaskSolidAt of both sprites at each point.
 */
#include "desktop/image/alpha_mask.h"

void CopyAlphaMask(const RgbaImage& texture, uint8_t* mask) {
  const int64_t texels = int64_t{texture.width} * texture.height;
  // Byte 3 of each 4-byte texel is its alpha; mask must have room for width * height bytes.
  for (int64_t i = 0; i < texels; ++i) mask[i] = texture.pixels[i * 4 + 3];
}

namespace {

bool Rgb565SolidAt(const AlphaMaskView& mask, int64_t x, int64_t y, int64_t px, int64_t py) {
  const int64_t column = px - x;
  const int64_t row = py - y;
  if (column < 0 || column >= mask.imageWidth || row < 0 || row >= mask.imageHeight) return false;
  // Unlike the alpha path, RGB565 rows run from the top, so the row is not flipped here.
  return !mask.keyed || mask.rgb565[row * mask.imageWidth + column] != mask.key;
}

}  // namespace

bool MaskSolidAt(const AlphaMaskView& mask, int64_t x, int64_t y, int64_t px, int64_t py) {
  if (mask.rgb565) return Rgb565SolidAt(mask, x, y, px, py);
  if (!mask.alpha) return false;
  const int64_t column = px - x;
  // Flipped because texture row 0 is the image's bottom row: with y = 10 and imageHeight 20,
  // screen row 10 maps to texture row 19.
  const int64_t row = y + mask.imageHeight - 1 - py;
  if (column < 0 || column >= mask.imageWidth || column >= mask.textureWidth) return false;
  if (row < 0 || row >= mask.imageHeight || row >= mask.textureHeight) return false;
  return mask.alpha[row * mask.textureWidth + column] != 0;
}

bool MasksOverlap(const AlphaMaskView& first, int64_t x1, int64_t y1,
                  const AlphaMaskView& second, int64_t x2, int64_t y2, int64_t left,
                  int64_t top, int64_t right, int64_t bottom) {
  for (int pass = 0; pass < 4; ++pass) {
    // The four passes start at offsets (0,0), (0,+1), (+1,0) and (+1,+1), so their stride-2 grids
    // together visit every point once.
    const int64_t rowStart = top + pass / 2;
    const int64_t columnStart = left + pass % 2;
    for (int64_t py = rowStart; py < bottom; py += 2)
      for (int64_t px = columnStart; px < right; px += 2)
        if (MaskSolidAt(first, x1, y1, px, py) && MaskSolidAt(second, x2, y2, px, py))
          return true;
  }
  return false;
}

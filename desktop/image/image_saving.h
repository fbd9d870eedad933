#pragma once
// Saving a picture read back from the GL (the screen or a sprite's texture)
// as PNG or 24-bit BMP, with the transparent colour honoured.

#include <cstdint>

// The key colour as the frame buffer stored it, in the form
// R << 24 | G << 16 | B << 8 that the key probe answers. The low byte of a
// probe result is always 0, so kNoStoredKey (low byte set) means "no key":
// nothing is transparent, not even a pixel of its colour.
inline constexpr uint32_t kNoStoredKey = 0xFF;

constexpr uint32_t StoredKeyFromColor(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{r} << 24 | uint32_t{g} << 16 | uint32_t{b} << 8;
}

constexpr bool MatchesStoredKey(uint32_t storedKey, uint8_t r, uint8_t g, uint8_t b) {
  return storedKey != kNoStoredKey && StoredKeyFromColor(r, g, b) == storedKey;
}

// PNG when the name is longer than 4 characters and ends in ".png" in any
// case; otherwise BMP.
bool IsPngName(const char* path);

// Saves width x height pixels of a read-back buffer: blue, green, red per
// pixel, rows bottom-up, bufferWidth pixels a row, bufferHeight rows. Pixels
// equal to the stored key become alpha 0 in a PNG (bytes FF 00 00 00 before
// the colour order swap) and the colour 0x8000FF in a BMP. False when the
// picture does not fit the buffer or the file cannot be written.
bool SaveImage(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
               int32_t bufferWidth, int32_t bufferHeight, uint32_t storedKey);

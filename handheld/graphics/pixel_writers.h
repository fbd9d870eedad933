#pragma once
// The pixel writers of the screen device and its blend level: store, mix
// (negative levels) or add (positive levels) a colour onto one RGB565
// pixel, and the line and rectangle drawn through them.

#include <cstdint>

#include "handheld/graphics/screen_device.h"

// Clamps the level to -255..255 and picks the writer with it.
void SetBlendLevel(ScreenDevice& device, int16_t level);

// Level -a: source weight a/256, destination (256 - a)/256, each field's
// terms truncated on their own.
void MixPixel(uint16_t* destination, uint16_t colour);
// Level a: the source scaled by a/256 added, each field saturated.
void AddPixel(uint16_t* destination, uint16_t colour);
// The same two with the level given (what the writers compute).
uint16_t MixRgb565(uint16_t destination, uint16_t colour, int32_t a);
uint16_t AddRgb565(uint16_t destination, uint16_t colour, int32_t a);

// A Bresenham line in drawing-area coordinates, both ends drawn, each pixel
// clipped to the whole screen.
void DrawLineRgb565(ScreenDevice& device, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint16_t colour);
// A filled rectangle in drawing-area coordinates, clipped to the area; a
// negative size reaches back from x or y. Unblended by the blitter.
void FillRectRgb565(ScreenDevice& device, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint16_t colour);

// 0x00BBGGRR to RGB565, the low bits of each channel dropped.
constexpr uint16_t Rgb565FromColor(uint32_t c) {
  return static_cast<uint16_t>(((c & 0xFF) >> 3) << 11 | ((c >> 8 & 0xFF) >> 2) << 5 |
                               (c >> 16 & 0xFF) >> 3);
}
// RGB565 to 0x00BBGGRR, the low bits of each channel zero.
constexpr uint32_t ColorFromRgb565(uint16_t p) {
  return uint32_t{static_cast<uint32_t>(p >> 11) << 3} |
         uint32_t{static_cast<uint32_t>((p >> 5) & 0x3F) << 2} << 8 |
         uint32_t{static_cast<uint32_t>(p & 0x1F) << 3} << 16;
}

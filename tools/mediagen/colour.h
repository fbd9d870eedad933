/*
 * Float colours for painting, with conversion to and from ArtImage's 8-bit pixels; the arithmetic
 * can leave channels outside 0..1 until ToByte clamps them.
 */
#pragma once
// Floating-point colours for painting; channels 0..1.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/mediagen/art_image.h"

struct Colour {
  float r = 0, g = 0, b = 0;
};

constexpr Colour Hex(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f};
}

inline Colour operator*(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

inline Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline uint8_t ToByte(float v) {
  // Clamps, then rounds: 1.3 gives 255, −0.2 gives 0, and 0.5 gives lround(127.5) = 128.
  const float c = std::clamp(v, 0.0f, 1.0f);
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}

inline Rgb8 ToRgb8(Colour c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b)}; }

inline Colour FromRgb8(Rgb8 c) {
  return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
          static_cast<float>(c.b) / 255.0f};
}

// The weights add up to 1, so white gives 1 and black 0.
inline float Luma(Colour c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

/*
 * All randomness comes from integer hashing. HashU32 mixes one word, and Hash2 mixes a lattice
 * point with a seed. ValueNoise blends the hashed values at the four corners of a unit cell
 * through a smoothstep, and FractalNoise sums weighted octaves of it. ArtRandom advances a linear
 * congruential state and hashes each new state, so its output depends only on the seed and on how
 * many draws came before.
 */
#include "tools/mediagen/noise.h"

#include <cmath>

uint32_t HashU32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

uint32_t Hash2(int x, int y, uint32_t seed) {
  return HashU32(static_cast<uint32_t>(x) * 0x9E3779B1u ^
                 HashU32(static_cast<uint32_t>(y) + seed * 0x85EBCA77u));
}

namespace {
float LatticeValue(int x, int y, uint32_t seed) {
  // Keeps the low 24 bits, which a float holds exactly, and maps them onto 0..1 inclusive.
  return static_cast<float>(Hash2(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}
// Smoothstep: 0 at 0, 1 at 1, with zero slope at both ends, so neighbouring cells join without
// creases.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

float ValueNoise(float x, float y, uint32_t seed) {
  // floor rather than truncation puts negative coordinates in the right cell: x = -0.25 gives cell
  // -1 with fraction 0.75.
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const float tx = Smooth(x - fx);
  const float ty = Smooth(y - fy);
  const float a = LatticeValue(ix, iy, seed);
  const float b = LatticeValue(ix + 1, iy, seed);
  const float c = LatticeValue(ix, iy + 1, seed);
  const float d = LatticeValue(ix + 1, iy + 1, seed);
  const float top = a + (b - a) * tx;
  const float bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float FractalNoise(float x, float y, uint32_t seed, int octaves) {
  float sum = 0.0f;
  float weight = 0.5f;
  float total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    // Each octave has its own seed and a coordinate scale 2.03 times the last, with half the
    // weight.
    sum += ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 1013u) * weight;
    total += weight;
    x *= 2.03f;
    y *= 2.03f;
    weight *= 0.5f;
  }
  // Dividing by the summed weights keeps the result in 0..1; with three octaves total is 0.875.
  // With octaves of zero or less, total stays 0 and the result is 0/0.
  return sum / total;
}

uint32_t ArtRandom::Next() {
  state_ = state_ * 1664525u + 1013904223u;
  return HashU32(state_);
}

// The top 24 bits over 2^24, so the value can reach 1 - 2^-24 but never 1.
float ArtRandom::Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

float ArtRandom::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

// n <= 0 returns 0 without drawing, so the state does not advance.
int ArtRandom::Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

#pragma once
// Deterministic randomness for the painters: the same numbers on every run
// and every machine (integer hashing, no library generator).

#include <cstdint>

uint32_t HashU32(uint32_t x);
uint32_t Hash2(int x, int y, uint32_t seed);

// Smooth value noise in 0..1 on a unit lattice, and a sum of octaves.
float ValueNoise(float x, float y, uint32_t seed);
float FractalNoise(float x, float y, uint32_t seed, int octaves);

class ArtRandom {
 public:
  explicit ArtRandom(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t Next();
  float Unit();                     // 0 <= v < 1
  float Range(float lo, float hi);  // lo <= v < hi
  int Below(int n);                 // 0 .. n-1

 private:
  uint32_t state_;
};

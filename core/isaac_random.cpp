/*
 * Holds the program's one generator state and refills it 256 words at a time. IsaacSeed fills
 * memory from the seed through Mix over three sweeps of eight-word blocks, then runs a pass;
 * IsaacNext runs a whole pass per call and returns only results[0], so each draw costs a full
 * pass. IsaacReset zeroes the state, so a later seed starts as it would at load.
 */
#include "core/isaac_random.h"

namespace {

IsaacState isaac;

constexpr uint32_t kGoldenRatio = 0x9E3779B9u;

void Mix(uint32_t h[8]) {
  h[0] ^= h[1] << 11; h[3] += h[0]; h[1] += h[2];
  h[1] ^= h[2] >> 2;  h[4] += h[1]; h[2] += h[3];
  h[2] ^= h[3] << 8;  h[5] += h[2]; h[3] += h[4];
  h[3] ^= h[4] >> 16; h[6] += h[3]; h[4] += h[5];
  h[4] ^= h[5] << 10; h[7] += h[4]; h[5] += h[6];
  h[5] ^= h[6] >> 4;  h[0] += h[5]; h[6] += h[7];
  h[6] ^= h[7] << 8;  h[1] += h[6]; h[7] += h[0];
  h[7] ^= h[0] >> 9;  h[2] += h[7]; h[0] += h[1];
}

void StoreBlock(const uint32_t h[8], uint32_t* block) {
  for (int k = 0; k < 8; ++k) block[k] = h[k];
}

void AddBlock(uint32_t h[8], const uint32_t* block) {
  for (int k = 0; k < 8; ++k) h[k] += block[k];
}

void Pass() {
  IsaacState& s = isaac;
  s.c += 1;
  s.b += s.c;
  for (uint32_t i = 0; i < 256; ++i) {
    const uint32_t x = s.memory[i];
    switch (i % 4) {
      case 0: s.a ^= s.a << 13; break;
      case 1: s.a ^= s.a >> 6; break;
      case 2: s.a ^= s.a << 2; break;
      default: s.a ^= s.a >> 16; break;
    }
    // For i below 128 this reads a word from the other half that this pass has not yet rewritten.
    s.a += s.memory[(i + 128) % 256];
    const uint32_t y = s.memory[(x >> 2) % 256] + s.a + s.b;
    s.memory[i] = y;
    s.b = s.memory[(y >> 10) % 256] + x;
    s.results[i] = s.b;
  }
}

}  // namespace

void IsaacSeed(uint32_t seed) {
  IsaacState& s = isaac;
  s.a = s.b = s.c = 0;
  uint32_t h[8];
  for (uint32_t& word : h) word = kGoldenRatio;
  // The seed stage differs from the published initialisation: the seed is
  // folded into the first word before every block.
  for (int block = 0; block < 256; block += 8) {
    h[0] += seed;
    Mix(h);
    StoreBlock(h, &s.memory[block]);
  }
  for (int i = 0; i < 4; ++i) Mix(h);
  for (int block = 0; block < 256; block += 8) {
    // The results held before seeding enter here: all zero at load or after IsaacReset, otherwise
    // the last pass's output.
    AddBlock(h, &s.results[block]);
    Mix(h);
    StoreBlock(h, &s.memory[block]);
  }
  for (int block = 0; block < 256; block += 8) {
    AddBlock(h, &s.memory[block]);
    Mix(h);
    StoreBlock(h, &s.memory[block]);
  }
  Pass();
}

void IsaacReset() { isaac = IsaacState{}; }

uint32_t IsaacNext() {
  Pass();
  return isaac.results[0];
}

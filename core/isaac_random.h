#pragma once
// The engine's one random generator: 32-bit ISAAC with a 256-word state.

#include <cstdint>

struct IsaacState {
  uint32_t results[256];
  uint32_t memory[256];
  uint32_t a, b, c;
};

// Initialises the whole state from one seed and runs one pass.
void IsaacSeed(uint32_t seed);

// Runs one full pass and returns its first word.
uint32_t IsaacNext();

#pragma once
// The engine's one random generator: 32-bit ISAAC with a 256-word state.

#include <cstdint>

struct IsaacState {
  uint32_t results[256];
  uint32_t memory[256];
  uint32_t a, b, c;
};

// Initialises the whole state from one seed and runs one pass. The seed
// stage folds in the results the generator held before (none at program
// load), so one seed gives one sequence only from the state at load.
void IsaacSeed(uint32_t seed);

// The state as at program load, all zero: for tests that seed again.
void IsaacReset();

// Runs one full pass and returns its first word.
uint32_t IsaacNext();

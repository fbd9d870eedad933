#pragma once
// What the synthesizer under both programs' mixers makes of a MIDI file,
// heard from its own player through a General MIDI sound font: the
// reference the engine's MIDI check is held to.

#include <cstdint>
#include <vector>

// The seconds one round of the piece lasts as the synthesizer renders it
// in a loop: the length of three rounds less that of one, halved (each
// ends in the same tail of dying notes). 0 for a piece it starts again
// where it starts, or cannot read.
double SynthesizedRoundSeconds(const std::vector<uint8_t>& midiFile);

#pragma once
// Writes short tunes for the music tests: a standard MIDI file and a
// four-channel MOD, each playing its notes one after another, each note
// held until the next begins and the last until the piece ends.

#include <cstdint>
#include <vector>

// A one-track MIDI file of piano notes (MIDI keys, 60 the middle C), each
// noteMs long.
std::vector<uint8_t> MidiTune(const std::vector<int32_t>& keys, int32_t noteMs);
// The pitch of a MIDI key, in Hz.
double MidiKeyHz(int32_t key);

// A MOD of one 64-row pattern: notes of the given Amiga periods (428 the C
// of its middle octave) on a looped square wave, sharing the rows equally,
// at two ticks a row and 200 beats a minute, kModRowMs a row.
std::vector<uint8_t> ModTune(const std::vector<int32_t>& periods);
// The pitch a MOD note of this period sounds at, in Hz.
double ModPeriodHz(int32_t period);
inline constexpr int32_t kModRows = 64;
inline constexpr double kModRowMs = 25.0;

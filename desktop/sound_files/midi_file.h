#pragma once
// MIDI files as the engine checks them before a mixer plays them:
// untrusted input. Both programs' mixers hand a MIDI file to FluidSynth,
// whose player reads it only once the music starts; played in a loop, a
// piece it cannot read, or one that ends at its very start, it starts
// again in the same breath, without end (on the desktop inside one audio
// callback, holding the audio lock for good). So the check does not read
// the file itself: it has that library's player read it, as the mixer
// will, and asks it whether the piece holds time.

#include "core/system_files.h"

// Null when the synthesizer's player reads the file and its piece lasts
// past its first tick. Else why not: kBadMidiFile when the player cannot
// read it, kNoSamples (sound_data.h) when every track ends at its start
// (a track of its end alone, notes at tick 0 only, time only before
// events the player drops).
const char* ReadMidiFile(SystemFile* file);

inline constexpr const char* kBadMidiFile = "bad MIDI file";

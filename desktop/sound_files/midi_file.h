#pragma once
// MIDI files as the engine checks them before a mixer plays them:
// untrusted input. The synthesizer under both programs' mixers reads a
// MIDI file only once its music starts, and when it cannot read it, or the
// piece ends at its very start, it starts the piece again in the same
// breath, without end: SDL2_mixer's thread then holds the audio lock for
// good (a core at 100 %, millions of warnings a second, and every later
// music command waiting). So the engine walks the file first, as the
// standard lays it out and as strictly as that synthesizer reads it.

#include "core/system_files.h"

// Null when every track the header counts reads whole and one of them at
// least holds time: a channel message, a system exclusive event of some
// bytes, a tempo or its end of track after its start (the synthesizer
// drops other meta events, their times going to the next event, and loses
// the time after a track's last event it keeps). Else why not:
// kBadMidiFile, or kNoSamples (sound_data.h) for tracks of no time, such
// as tracks of their end alone.
//
// Read whole: a header chunk "MThd" of 6 bytes, format 0, 1 or 2, 1 to 127
// tracks (the synthesizer reads no more), ticks per quarter note (no SMPTE
// frames); then that many "MTrk" chunks one after another (a chunk of
// another name among them is refused). A track runs to its end-of-track
// event or its chunk's end (which past the file's end it must not reach),
// no event reaching past that: times of at most four bytes; channel
// messages, a data byte first taking the last one's status within the
// track (across meta events, not across system exclusive ones); system
// exclusive events of status 0xF0 alone; meta events, those of a fixed
// length (end of track, tempo, SMPTE offset, time and key signatures) of
// that length.
const char* ReadMidiFile(SystemFile* file);

inline constexpr const char* kBadMidiFile = "bad MIDI file";

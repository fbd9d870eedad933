#pragma once
// MIDI files for the music tests of both programs. The synthesizer under
// both mixers reads a MIDI file only once its music starts; one it cannot
// read, or one whose tracks end where they start, SDL2_mixer's had it start
// again at once, without end, holding the audio lock: each file refused
// below did so there. The engine refuses them; the others it hands on.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/audio/wave_builder.h"

struct MidiCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* fault;  // null: handed on to the mixer
};

using MidiEvents = std::vector<uint8_t>;

inline MidiEvents Events(std::initializer_list<MidiEvents> parts) {
  MidiEvents events;
  for (const MidiEvents& part : parts) events.insert(events.end(), part.begin(), part.end());
  return events;
}

// Middle C from the track's start for a quarter note.
inline const MidiEvents kQuarterNote = {0, 0x90, 60, 100, 96, 0x80, 60, 0};
inline const MidiEvents kTuneTrack = Events({kQuarterNote, kEndOfTrack});

inline std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

inline std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  return Events(parts);
}

// A file's header chunk, and what follows it.
inline std::vector<uint8_t> MidiHeader(std::vector<uint8_t> file) {
  file.resize(14);
  return file;
}
inline std::vector<uint8_t> MidiTracks(const std::vector<uint8_t>& file) {
  return std::vector<uint8_t>(file.begin() + 14, file.end());
}

// Tracks of no time, as "no samples".
inline std::vector<MidiCase> MidiFilesOfNoTime() {
  const MidiEvents atTheStart = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0x90, 60, 100, 0, 0x80, 60, 0};
  return {
      {"one track of its end alone (26 bytes)", MidiFile({kEndOfTrack}), "no samples"},
      {"a tempo, a note on and its end, all at the start",
       MidiFile({Events({atTheStart, kEndOfTrack})}), "no samples"},
      {"two tracks of their ends alone", MidiFile({kEndOfTrack, kEndOfTrack}), "no samples"},
      {"an empty track", MidiFile({{}}), "no samples"},
      // The synthesizer drops a key signature, and the time before it.
      {"a time, then a key signature, and no end of track", MidiFile({{96, 0xFF, 0x59, 2, 0, 0}}),
       "no samples"},
  };
}

// Files the synthesizer cannot read, as "bad MIDI file".
inline std::vector<MidiCase> MidiFilesTheSynthesizerCannotRead() {
  const auto bad = [](const char* name, std::vector<uint8_t> bytes) {
    return MidiCase{name, std::move(bytes), "bad MIDI file"};
  };
  const auto before = [](MidiEvents first) { return MidiFile({Events({first, kTuneTrack})}); };
  const std::vector<uint8_t> tune = MidiFile({kTuneTrack});
  std::vector<MidiEvents> many(128, kTuneTrack);
  return {
      bad("a status of no event (0xF4)", before({0, 0xF4})),
      bad("an escaped system exclusive event (0xF7)", before({0, 0xF7, 2, 1, 2})),
      bad("a data byte first in its track", before({0, 60, 100})),
      bad("a data byte after a system exclusive event",
          MidiFile({Events({{0, 0x90, 60, 100, 0, 0xF0, 1, 0xF7, 96, 60, 0}, kEndOfTrack})})),
      bad("a tempo of two bytes", before({0, 0xFF, 0x51, 2, 0x07, 0xA1})),
      bad("a time signature of three bytes", before({0, 0xFF, 0x58, 3, 4, 2, 24})),
      bad("a key signature of one byte", before({0, 0xFF, 0x59, 1, 0})),
      bad("an SMPTE offset of four bytes", before({0, 0xFF, 0x54, 4, 0, 1, 2, 3})),
      bad("an end of track of one byte", MidiFile({Events({kQuarterNote, {0, 0xFF, 0x2F, 1, 0}})})),
      bad("a time of five bytes", before({0x81, 0x80, 0x80, 0x80, 0, 0x90, 60, 100})),
      bad("a system exclusive event past its track", MidiFile({{0, 0xF0, 0x7F, 1, 2, 3}})),
      bad("a track claiming more than the file, of no end of track",
          WithByte(MidiFile({{0, 0xFF, 0xFF, 0xFF, 0x1D, 0xFF, 0xFF, 0}}), 19, 0xFF)),
      bad("fewer tracks than its header counts", WithByte(tune, 11, 2)),
      bad("no track", MidiFile({})),
      bad("128 tracks", MidiFile(many)),
      bad("a chunk of another name before its track",
          Joined({MidiHeader(tune), {'X', 'F', 'I', 'H', 0, 0, 0, 2, 'a', 'b'}, MidiTracks(tune)})),
      bad("SMPTE frames for its ticks", WithByte(WithByte(tune, 12, 0xE7), 13, 40)),
      bad("a header of 8 bytes", Joined({WithByte(MidiHeader(tune), 7, 8), {0, 0}, MidiTracks(tune)})),
      bad("format 3", WithByte(tune, 9, 3)),
  };
}

// Files the synthesizer plays, handed on.
inline std::vector<MidiCase> MidiFilesThatPlay() {
  std::vector<uint8_t> claimsMore = MidiFile({kTuneTrack});
  claimsMore[21] = 100;  // its one track's size
  std::vector<MidiEvents> many(127, kEndOfTrack);
  many.back() = kTuneTrack;
  return {
      {"a quarter note", MidiFile({kTuneTrack}), nullptr},
      {"its end after its start, and nothing else", MidiFile({{96, 0xFF, 0x2F, 0}}), nullptr},
      {"a time before a meta event, going on to the next note",
       MidiFile({{96, 0xFF, 0x7F, 0, 0, 0x90, 60, 100, 0, 0x80, 60, 0}}), nullptr},
      {"a time before a tempo, and no end of track", MidiFile({{96, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}}),
       nullptr},
      {"running status across a meta event",
       MidiFile({Events({{0, 0x90, 60, 100, 0, 0xFF, 0x01, 1, 'a', 96, 60, 0}, kEndOfTrack})}), nullptr},
      {"a track ending with its chunk, of no end of track", MidiFile({kQuarterNote}), nullptr},
      {"127 tracks", MidiFile(many), nullptr},
      {"its last track claiming more than the file", claimsMore, nullptr},
      {"bytes after its end of track and after its tracks",
       Joined({MidiFile({Events({kTuneTrack, {1, 2, 3}})}), {'X', 'F', 'I', 'H', 0, 0, 0, 0}}), nullptr},
      {"system exclusive events, one of no bytes",
       MidiFile({Events({{0, 0xF0, 3, 0x7E, 1, 0xF7, 0, 0xF0, 0}, kTuneTrack})}), nullptr},
  };
}

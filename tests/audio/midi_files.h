#pragma once
// MIDI files for the music tests of both programs, each with what the
// synthesizer under both mixers makes of it: whether one round of it
// lasts (tests/audio/support/synthesized_length.h measures it). Played in
// a loop, a piece it cannot read, or one that ends where it starts, it
// starts again at once, without end: on the desktop within one of the
// mixer's buffers, holding the audio lock. The engine hands on exactly
// the pieces that last.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/audio/wave_builder.h"

struct MidiCase {
  std::string name;
  std::vector<uint8_t> bytes;
  bool lasts;  // as the synthesizer renders it; handed on to the mixer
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

// The file with its track of that index claiming `length` bytes (the
// tracks laid out as MidiFile lays them).
inline std::vector<uint8_t> WithTrackLength(std::vector<uint8_t> file, size_t track, uint32_t length) {
  size_t at = 14;
  for (size_t t = 0; t < track; ++t) {
    at += 8 + (uint32_t{file[at + 4]} << 24 | uint32_t{file[at + 5]} << 16 | uint32_t{file[at + 6]} << 8 |
               file[at + 7]);
  }
  for (int k = 0; k < 4; ++k) file[at + 4 + k] = static_cast<uint8_t>(length >> (24 - 8 * k));
  return file;
}

// The file of format 0, 1 or 2.
inline std::vector<uint8_t> WithFormat(std::vector<uint8_t> file, uint8_t format) {
  return WithByte(std::move(file), 9, format);
}

// Every case, the synthesizer's verdict beside each.
inline std::vector<MidiCase> MidiCases() {
  std::vector<MidiCase> cases;
  const auto add = [&cases](std::string name, std::vector<uint8_t> bytes, bool lasts) {
    cases.push_back({std::move(name), std::move(bytes), lasts});
  };
  const auto before = [](MidiEvents first) { return MidiFile({Events({first, kTuneTrack})}); };
  const MidiEvents tempo = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20};
  const std::vector<uint8_t> tune = MidiFile({kTuneTrack});

  // Tracks that end where they start.
  add("one track of its end alone (26 bytes)", MidiFile({kEndOfTrack}), false);
  add("two tracks of their ends alone", MidiFile({kEndOfTrack, kEndOfTrack}), false);
  add("an empty track", MidiFile({{}}), false);
  add("notes only at tick 0",
      MidiFile({Events({tempo, {0, 0x90, 60, 100, 0, 0x80, 60, 0}, kEndOfTrack})}), false);
  add("time only before a key signature, and no end of track", MidiFile({{96, 0xFF, 0x59, 2, 0, 0}}),
      false);
  add("time only before text, then its end", MidiFile({{96, 0xFF, 0x01, 1, 'a', 0, 0xFF, 0x2F, 0}}),
      true);
  add("time only before its end", MidiFile({{96, 0xFF, 0x2F, 0}}), true);
  add("time only before a tempo, and no end of track", MidiFile({{96, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}}),
      true);
  add("time before text, going on to the next note",
      MidiFile({{96, 0xFF, 0x7F, 0, 0, 0x90, 60, 100, 0, 0x80, 60, 0}}), true);
  add("time only before an empty system exclusive event", MidiFile({{96, 0xF0, 0}}), false);
  add("time only before an empty system exclusive event, then its end",
      MidiFile({{96, 0xF0, 0, 0, 0xFF, 0x2F, 0}}), true);
  add("time only before a system exclusive event of a byte", MidiFile({{96, 0xF0, 1, 0xF7}}), true);

  // Running status: a data byte first takes the last message's status.
  add("running status after a note", MidiFile({Events({{0, 0x90, 60, 100, 96, 60, 0}, kEndOfTrack})}),
      true);
  for (uint8_t meta : {0x01, 0x03, 0x06, 0x51, 0x7F}) {
    MidiEvents event = {0, 0xFF, meta, 3, 7, 0xA1, 0x20};
    add("running status after a meta event of type " + std::to_string(meta),
        MidiFile({Events({tempo, {0, 0x90, 60, 100}, event, {0, 0x3C, 0}, kEndOfTrack})}), false);
  }
  add("running status after text, a time before it (53 bytes)",
      MidiFile({Events({tempo, {0, 0x90, 60, 100, 96, 0xFF, 0x01, 14}, MidiEvents(14, 'a'), {0, 0x3C, 0},
                        kEndOfTrack})}),
      true);
  add("running status after text, a time first",
      MidiFile({Events({{0, 0x90, 60, 100, 0, 0xFF, 0x01, 1, 'a', 96, 60, 0}, kEndOfTrack})}), true);
  add("running status after a system exclusive event",
      MidiFile({Events({{0, 0x90, 60, 100, 0, 0xF0, 1, 0xF7, 0, 60, 0}, kEndOfTrack})}), false);
  add("running status after a system exclusive event, a time first",
      MidiFile({Events({{0, 0x90, 60, 100, 0, 0xF0, 1, 0xF7, 96, 60, 0}, kEndOfTrack})}), false);
  add("a data byte first in its track", before({0, 60, 100}), false);

  // Messages of one data byte.
  add("a program change, then a note", before({0, 0xC0, 5}), true);
  add("a channel pressure, then a note", before({0, 0xD0, 5}), true);
  add("a program change at the end of its track, no end of track", MidiFile({Events({kQuarterNote, {0, 0xC0, 5}})}),
      true);

  // Statuses and meta events of odd lengths.
  add("a status of no event (0xF4)", before({0, 0xF4}), false);
  add("an escaped system exclusive event (0xF7)", before({0, 0xF7, 2, 1, 2}), false);
  add("a tempo of two bytes", before({0, 0xFF, 0x51, 2, 0x07, 0xA1}), false);
  add("a time signature of three bytes", before({0, 0xFF, 0x58, 3, 4, 2, 24}), false);
  add("an end of track of one byte", MidiFile({Events({kQuarterNote, {0, 0xFF, 0x2F, 1, 0}})}), false);
  add("a time of five bytes", before({0x81, 0x80, 0x80, 0x80, 0, 0x90, 60, 100}), false);
  add("a system exclusive event past its track", MidiFile({{0, 0xF0, 0x7F, 1, 2, 3}}), false);

  // Track lengths: the tune's track holds 12 bytes.
  const uint32_t held = static_cast<uint32_t>(kTuneTrack.size());
  for (uint32_t shortBy : {1u, 2u, 3u, 4u, 5u, 8u}) {
    add("a track length " + std::to_string(shortBy) + " short", WithTrackLength(tune, 0, held - shortBy),
        shortBy < 8);
  }
  for (uint32_t shortBy : {1u, 3u}) {
    add("a format 1 file's first track " + std::to_string(shortBy) + " short",
        WithTrackLength(MidiFile({kTuneTrack, kTuneTrack}), 0, held - shortBy), true);
  }
  add("a track length of 0", WithTrackLength(tune, 0, 0), false);
  add("a track length 1 long, a byte after it", WithTrackLength(Joined({tune, {0}}), 0, held + 1), true);
  add("a track claiming 100 bytes, cut by the file's end", WithTrackLength(tune, 0, 100), true);
  for (uint32_t length : {1u << 17, 1u << 30}) {
    add("a track claiming " + std::to_string(length) + " bytes", WithTrackLength(tune, 0, length), true);
  }
  for (uint32_t length : {0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    add("a last track claiming " + std::to_string(length) + " bytes", WithTrackLength(tune, 0, length),
        false);
  }
  add("a first track claiming past the file", WithTrackLength(MidiFile({kTuneTrack, kTuneTrack}), 0, 100),
      false);
  add("a track cut by the file's end before its end of track",
      MidiFile({Events({kQuarterNote, {0, 0xFF}})}), false);
  add("a track cut by the file's end within a note", WithTrackLength(MidiFile({{0, 0x90, 60, 100, 96, 0x80}}), 0, 12),
      false);
  add("a track cut by the file's end between events, no end of track",
      WithTrackLength(MidiFile({kQuarterNote}), 0, 100), false);
  add("a track ending with its chunk, no end of track", MidiFile({kQuarterNote}), true);
  add("bytes after its end of track and after its tracks",
      Joined({MidiFile({Events({kTuneTrack, {1, 2, 3}})}), {'X', 'F', 'I', 'H', 0, 0, 0, 0}}), true);

  // The header and its tracks.
  for (uint8_t format : {0, 1, 2}) {
    add("format " + std::to_string(format) + " of two tracks",
        WithFormat(MidiFile({kTuneTrack, kTuneTrack}), format), true);
  }
  add("format 3", WithFormat(tune, 3), false);
  add("notes in its first track, its second of its end alone", MidiFile({kTuneTrack, kEndOfTrack}), true);
  add("notes in its middle track", MidiFile({kEndOfTrack, kTuneTrack, kEndOfTrack}), true);
  std::vector<MidiEvents> many(127, kEndOfTrack);
  many.back() = kTuneTrack;
  add("127 tracks, the last of notes", MidiFile(many), true);
  many.front() = kTuneTrack;
  many.back() = kEndOfTrack;
  add("127 tracks, the first of notes", MidiFile(many), true);
  add("128 tracks", MidiFile(std::vector<MidiEvents>(128, kTuneTrack)), false);
  add("fewer tracks than its header counts", WithByte(tune, 11, 2), false);
  add("no track", MidiFile({}), false);
  add("a chunk of another name before its track",
      Joined({MidiHeader(tune), {'X', 'F', 'I', 'H', 0, 0, 0, 2, 'a', 'b'}, MidiTracks(tune)}), false);
  add("SMPTE frames for its ticks", WithByte(WithByte(tune, 12, 0xE7), 13, 40), false);
  add("a header of 8 bytes", Joined({WithByte(MidiHeader(tune), 7, 8), {0, 0}, MidiTracks(tune)}), false);
  add("system exclusive events, one of no bytes",
      MidiFile({Events({{0, 0xF0, 3, 0x7E, 1, 0xF7, 0, 0xF0, 0}, kTuneTrack})}), true);
  return cases;
}

// A piece that ends where it starts, and one the synthesizer cannot read.
inline std::vector<uint8_t> MidiOfNoTime() { return MidiFile({kEndOfTrack}); }
inline std::vector<uint8_t> MidiItCannotRead() { return MidiFile({Events({{0, 0xF4}, kTuneTrack})}); }

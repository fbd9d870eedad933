#include "desktop/sound_files/midi_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "desktop/sound_files/sound_data.h"
#include "desktop/sound_files/sound_file_reader.h"

namespace {

constexpr uint32_t kHeaderBytes = 14;
constexpr uint32_t kHeaderLength = 6;
constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kMostTracks = 127;
constexpr uint32_t kMostFormat = 2;
constexpr uint32_t kSmpteDivision = 0x8000;
constexpr uint8_t kSystemExclusive = 0xF0;
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kTempo = 0x51;

enum class Track { kBad, kNoTime, kTime };

// Bytes from at to end.
struct Cursor {
  const uint8_t* at;
  const uint8_t* end;

  bool Byte(uint8_t* value) {
    if (at == end) return false;
    *value = *at++;
    return true;
  }
  bool Skip(uint32_t count) {
    if (static_cast<size_t>(end - at) < count) return false;
    at += count;
    return true;
  }
  // A variable-length number: 7 bits a byte, highest first, the top bit
  // set on all but its last byte; at most four bytes.
  bool Number(uint32_t* value) {
    *value = 0;
    for (int k = 0; k < 4; ++k) {
      uint8_t byte = 0;
      if (!Byte(&byte)) return false;
      *value = *value << 7 | (byte & 0x7F);
      if (!(byte & 0x80)) return true;
    }
    return false;
  }
};

// The length a meta event of this type must have; -1 for any.
int32_t MetaLength(uint8_t type) {
  switch (type) {
    case kEndOfTrack:
      return 0;
    case kTempo:
      return 3;
    case 0x54:  // SMPTE offset
      return 5;
    case 0x58:  // time signature
      return 4;
    case 0x59:  // key signature
      return 2;
    default:
      return -1;
  }
}

// What an event is to the synthesizer.
struct Event {
  bool ends = false;  // the end of its track
  // Kept in the track: channel messages, system exclusive events of some
  // bytes, tempi and the end of track. It drops the other meta events and
  // moves their times on to the next event; the time after a track's last
  // kept event is lost.
  bool kept = false;
};

// One event after its time, at its first byte.
bool ReadEvent(Cursor& events, uint8_t* running, Event* event) {
  uint8_t status = 0;
  if (!events.Byte(&status)) return false;
  if (!(status & 0x80)) {
    // Running status: the byte is the first of the last message's data.
    if (*running == 0) return false;
    --events.at;
    status = *running;
  }
  if (status < kSystemExclusive) {
    *running = status;
    event->kept = true;
    // Program change and channel pressure carry one data byte, the rest two.
    return events.Skip((status & 0xE0) == 0xC0 ? 1 : 2);
  }
  uint32_t length = 0;
  if (status == kSystemExclusive) {
    *running = 0;
    if (!events.Number(&length)) return false;
    event->kept = length > 0;
    return events.Skip(length);
  }
  uint8_t type = 0;
  if (status != kMetaEvent || !events.Byte(&type) || !events.Number(&length)) return false;
  const int32_t fixed = MetaLength(type);
  if (fixed >= 0 && length != static_cast<uint32_t>(fixed)) return false;
  event->ends = type == kEndOfTrack;
  event->kept = event->ends || type == kTempo;
  return events.Skip(length);
}

// A track's events, to its end-of-track event or the end of its chunk; a
// chunk cut short by the file's end must hold its end-of-track event.
Track ReadTrack(Cursor events, bool cut) {
  bool passed = false;  // a time has passed since the start
  bool time = false;    // and a kept event stands after it
  Event event;
  uint8_t running = 0;
  while (!event.ends && events.at != events.end) {
    uint32_t delta = 0;
    event = Event{};
    if (!events.Number(&delta) || !ReadEvent(events, &running, &event)) return Track::kBad;
    passed = passed || delta > 0;
    time = time || (passed && event.kept);
  }
  if (cut && !event.ends) return Track::kBad;
  return time ? Track::kTime : Track::kNoTime;
}

const char* MidiFault(const uint8_t* bytes, size_t size) {
  if (size < kHeaderBytes || std::memcmp(bytes, "MThd", 4) != 0 ||
      LoadBe32(bytes + 4) != kHeaderLength) {
    return kBadMidiFile;
  }
  const uint32_t tracks = LoadBe16(bytes + 10);
  if (LoadBe16(bytes + 8) > kMostFormat || tracks == 0 || tracks > kMostTracks ||
      (LoadBe16(bytes + 12) & kSmpteDivision)) {
    return kBadMidiFile;
  }
  Cursor file{bytes + kHeaderBytes, bytes + size};
  bool time = false;
  for (uint32_t t = 0; t < tracks; ++t) {
    const uint8_t* chunk = file.at;
    if (!file.Skip(kChunkHeaderBytes) || std::memcmp(chunk, "MTrk", 4) != 0) return kBadMidiFile;
    const uint32_t size = LoadBe32(chunk + 4);
    const auto held = static_cast<uint32_t>(std::min<size_t>(size, file.end - file.at));
    const Track track = ReadTrack(Cursor{file.at, file.at + held}, held < size);
    if (track == Track::kBad) return kBadMidiFile;
    time = time || track == Track::kTime;
    file.Skip(held);
  }
  return time ? nullptr : kNoSamples;
}

}  // namespace

const char* ReadMidiFile(SystemFile* file) {
  const int64_t length = FileLength(file);
  if (length < kHeaderBytes || length > UINT32_MAX) return kBadMidiFile;
  const auto size = static_cast<uint32_t>(length);
  // The mixer reads it whole next.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) return "no memory to read it";
  if (!SeekFile(file, 0, SeekFrom::kStart) || ReadFromFile(file, bytes.get(), size) != size) {
    return kBadMidiFile;
  }
  return MidiFault(bytes.get(), size);
}

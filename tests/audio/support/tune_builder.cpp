#include "tests/audio/support/tune_builder.h"

#include <cmath>

namespace {

constexpr int32_t kTicksPerQuarter = 480;
constexpr int32_t kMicrosecondsPerQuarter = 500000;  // 120 beats a minute
constexpr int32_t kMidiVelocity = 100;

// The square wave of a MOD note: one period of this many bytes, looped.
constexpr int32_t kWaveBytes = 32;
constexpr double kAmigaClock = 7093789.2;  // PAL
constexpr int32_t kModChannels = 4;
constexpr int32_t kModCellBytes = 4;
constexpr uint8_t kModTicksPerRow = 2;
constexpr uint8_t kModBeatsPerMinute = 200;  // a tick of 2.5 s / 200
constexpr int32_t kModSamples = 31;

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int32_t bytes) {
  for (int32_t i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A MIDI variable-length quantity.
void PutDelta(std::vector<uint8_t>& out, uint32_t ticks) {
  uint8_t groups[5];
  int32_t count = 0;
  do {
    groups[count++] = ticks & 0x7F;
    ticks >>= 7;
  } while (ticks != 0);
  while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

void PutBytes(std::vector<uint8_t>& out, const char* text, size_t size) {
  out.insert(out.end(), text, text + size);
}

// A MOD sample header: 22 bytes of name, then sizes in 16-bit words.
void PutSampleHeader(std::vector<uint8_t>& out, int32_t words, int32_t volume) {
  out.insert(out.end(), 22, 0);
  PutBigEndian(out, static_cast<uint32_t>(words), 2);
  out.push_back(0);  // fine tune
  out.push_back(static_cast<uint8_t>(volume));
  PutBigEndian(out, 0, 2);  // loop start
  PutBigEndian(out, static_cast<uint32_t>(words ? words : 1), 2);  // loop length
}

// Sets a pattern cell: a note of sample 1 (period 0 for none) and an effect.
void PutCell(uint8_t* cell, int32_t period, uint8_t effect, uint8_t value) {
  cell[0] = static_cast<uint8_t>(period >> 8);  // the sample number's high bits are 0
  cell[1] = static_cast<uint8_t>(period);
  cell[2] = static_cast<uint8_t>((period ? 0x10 : 0) | effect);
  cell[3] = value;
}

}  // namespace


std::vector<uint8_t> MidiTune(const std::vector<int32_t>& keys, int32_t noteMs) {
  const uint32_t noteTicks =
      static_cast<uint32_t>(int64_t{noteMs} * 1000 * kTicksPerQuarter / kMicrosecondsPerQuarter);
  std::vector<uint8_t> track;
  PutDelta(track, 0);
  PutBytes(track, "\xFF\x51\x03", 3);  // tempo
  PutBigEndian(track, kMicrosecondsPerQuarter, 3);
  PutDelta(track, 0);
  PutBytes(track, "\xC0\x00", 2);  // piano
  for (int32_t key : keys) {
    PutDelta(track, 0);
    track.insert(track.end(), {0x90, static_cast<uint8_t>(key), kMidiVelocity});
    PutDelta(track, noteTicks);
    track.insert(track.end(), {0x80, static_cast<uint8_t>(key), 0});
  }
  PutDelta(track, 0);
  PutBytes(track, "\xFF\x2F\x00", 3);  // end of track

  std::vector<uint8_t> file;
  PutBytes(file, "MThd", 4);
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // one track
  PutBigEndian(file, 1, 2);
  PutBigEndian(file, kTicksPerQuarter, 2);
  PutBytes(file, "MTrk", 4);
  PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

double MidiKeyHz(int32_t key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

std::vector<uint8_t> ModTune(const std::vector<int32_t>& periods) {
  std::vector<uint8_t> file(20, 0);  // title
  PutSampleHeader(file, kWaveBytes / 2, 64);
  for (int32_t i = 1; i < kModSamples; ++i) PutSampleHeader(file, 0, 0);
  file.push_back(1);    // song length: one pattern
  file.push_back(127);  // restart position, unused
  file.insert(file.end(), 128, 0);
  PutBytes(file, "M.K.", 4);

  const size_t rowBytes = kModChannels * kModCellBytes;
  const size_t rowsPerNote = kModRows / periods.size();
  std::vector<uint8_t> pattern(kModRows * rowBytes, 0);
  for (size_t note = 0; note < periods.size(); ++note) {
    PutCell(&pattern[note * rowsPerNote * rowBytes], periods[note], 0, 0);
  }
  // Effect F: below 32 the ticks a row, from 32 on the beats a minute; the
  // first row sets both, on two channels.
  PutCell(&pattern[0], periods[0], 0x0F, kModTicksPerRow);
  PutCell(&pattern[kModCellBytes], 0, 0x0F, kModBeatsPerMinute);
  file.insert(file.end(), pattern.begin(), pattern.end());

  for (int32_t i = 0; i < kWaveBytes; ++i) file.push_back(i < kWaveBytes / 2 ? 0x60 : 0xA0);
  return file;
}

double ModPeriodHz(int32_t period) { return kAmigaClock / (2.0 * period) / kWaveBytes; }

#include "tests/audio/support/heard_notes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kWindowMs = 10.0;
// Pitches are told over four windows: one is too short to tell a C from a D.
constexpr size_t kPitchWindows = 4;
// Below this RMS a window is silence: the tunes play at thousands.
constexpr double kSilentRms = 200.0;
// A note heard for less than this is the tail of the one before.
constexpr double kShortestNoteMs = 40.0;

// The power of one frequency in a window (Goertzel).
double PowerAt(const std::vector<double>& window, double hz, int32_t rate) {
  const double k = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
  double previous = 0.0;
  double beforeThat = 0.0;
  for (double sample : window) {
    const double next = sample + k * previous - beforeThat;
    beforeThat = previous;
    previous = next;
  }
  return previous * previous + beforeThat * beforeThat - k * previous * beforeThat;
}

bool Silent(const double* samples, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / count) < kSilentRms;
}

int32_t LoudestPitch(const std::vector<double>& window, int32_t rate,
                     const std::vector<double>& pitchesHz) {
  int32_t loudest = 0;
  double loudestPower = -1.0;
  for (size_t i = 0; i < pitchesHz.size(); ++i) {
    const double power = PowerAt(window, pitchesHz[i], rate);
    if (power > loudestPower) {
      loudestPower = power;
      loudest = static_cast<int32_t>(i);
    }
  }
  return loudest;
}

void Append(std::vector<HeardSpan>& spans, int32_t note, double ms) {
  if (!spans.empty() && spans.back().note == note) {
    spans.back().ms += ms;
  } else {
    spans.push_back(HeardSpan{note, ms});
  }
}

// Gives a short note to the span before it; silence is kept whatever its length.
std::vector<HeardSpan> JoinShortNotes(const std::vector<HeardSpan>& spans) {
  std::vector<HeardSpan> joined;
  for (const HeardSpan& span : spans) {
    const bool shortNote = span.note != HeardSpan::kSilence && span.ms < kShortestNoteMs;
    if (shortNote && !joined.empty()) {
      joined.back().ms += span.ms;
    } else {
      Append(joined, span.note, span.ms);
    }
  }
  return joined;
}

}  // namespace

std::vector<HeardSpan> HearNotes(const std::vector<int16_t>& stereo, int32_t rate,
                                 const std::vector<double>& pitchesHz) {
  std::vector<double> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 2.0;
  const size_t windowFrames = static_cast<size_t>(rate * kWindowMs / 1000.0);
  const size_t pitchFrames = windowFrames * kPitchWindows;
  std::vector<HeardSpan> spans;
  for (size_t start = 0; start + pitchFrames <= mono.size(); start += windowFrames) {
    int32_t note = HeardSpan::kSilence;
    if (!Silent(&mono[start], windowFrames)) {
      const std::vector<double> window(mono.begin() + start, mono.begin() + start + pitchFrames);
      note = LoudestPitch(window, rate, pitchesHz);
    }
    if (spans.empty() && note == HeardSpan::kSilence) continue;
    Append(spans, note, kWindowMs);
  }
  return JoinShortNotes(spans);
}

std::string DescribeSpans(const std::vector<HeardSpan>& spans, const std::vector<std::string>& names) {
  std::string text;
  for (const HeardSpan& span : spans) {
    if (!text.empty()) text += ", ";
    text += span.note == HeardSpan::kSilence ? "-" : names[span.note];
    text += " " + std::to_string(static_cast<int32_t>(span.ms));
  }
  return text;
}

#pragma once
// Tells what a captured output holds as the notes of a known tune: in
// windows of 10 ms, silence or the loudest of the tune's pitches, joined
// into spans. Short spans at the change of one note to the next are given
// to the note before.

#include <cstdint>
#include <string>
#include <vector>

struct HeardSpan {
  int32_t note = kSilence;  // an index into the pitches, or kSilence
  double ms = 0.0;
  static constexpr int32_t kSilence = -1;
};

// stereo: 16-bit interleaved samples at rate; leading silence is left out.
std::vector<HeardSpan> HearNotes(const std::vector<int16_t>& stereo, int32_t rate,
                                 const std::vector<double>& pitchesHz);

// "C 250, D 250, - 40, ..." with the tune's note names.
std::string DescribeSpans(const std::vector<HeardSpan>& spans, const std::vector<std::string>& names);

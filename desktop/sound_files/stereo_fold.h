#pragma once
// Sounds of more than two channels as the two channels both programs play.
// Each channel goes where its speaker stands, by the channel mask of the
// extensible WAV form or else the usual layout of its count (3: front left,
// right and centre; 4: front and back pairs; 5: those and a centre; 6: 5.1;
// 7: 6.1; 8: 7.1): a left speaker to the left, a right one to the right, a
// centre one half to each, the low-frequency one left out. Each side is the
// weighted mean of what it takes, so the level holds and nothing clips.

#include <cstdint>

inline constexpr uint32_t kMostFoldedChannels = 8;

// The samples of frames (channels interleaved, at most kMostFoldedChannels)
// folded in place to the first min(channels, 2) of each frame: one or two
// channels stay as they are. channelMask 0 for the usual layout. Answers
// the channels kept.
uint32_t FoldToStereo(int16_t* samples, uint32_t frames, uint32_t channels, uint32_t channelMask);

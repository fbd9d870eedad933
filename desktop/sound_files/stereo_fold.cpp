#include "desktop/sound_files/stereo_fold.h"

#include <algorithm>
#include <cstddef>

namespace {

enum class Side : uint8_t { kLeft, kRight, kCentre, kNone };

// The speakers of a WAV channel mask, bit by bit: front left, right and
// centre, low frequency, back left and right, front left and right of
// centre, back centre, side left and right, then the top ones.
constexpr Side kSpeakerSides[] = {
    Side::kLeft,   Side::kRight,  Side::kCentre, Side::kNone,   Side::kLeft,  Side::kRight,
    Side::kLeft,   Side::kRight,  Side::kCentre, Side::kLeft,   Side::kRight, Side::kCentre,
    Side::kLeft,   Side::kCentre, Side::kRight,  Side::kLeft,   Side::kCentre, Side::kRight};
constexpr uint32_t kSpeakers = sizeof kSpeakerSides / sizeof kSpeakerSides[0];

// The masks of the usual layouts, by channel count.
constexpr uint32_t kUsualMasks[kMostFoldedChannels + 1] = {0,    0x4,  0x3,   0x7,  0x33,
                                                            0x37, 0x3F, 0x70F, 0x63F};

// Each channel's share of each side, in halves.
struct Shares {
  int32_t left[kMostFoldedChannels] = {};
  int32_t right[kMostFoldedChannels] = {};
  int32_t leftTotal = 0;
  int32_t rightTotal = 0;
};

Shares SharesOf(uint32_t channels, uint32_t mask) {
  if (mask == 0) mask = kUsualMasks[channels];
  Shares shares;
  uint32_t bit = 0;
  for (uint32_t c = 0; c < channels; ++c) {
    while (bit < kSpeakers && !((mask >> bit) & 1)) ++bit;
    // A channel the mask does not place is heard in the centre.
    const Side side = bit < kSpeakers ? kSpeakerSides[bit++] : Side::kCentre;
    shares.left[c] = side == Side::kLeft ? 2 : side == Side::kCentre ? 1 : 0;
    shares.right[c] = side == Side::kRight ? 2 : side == Side::kCentre ? 1 : 0;
    shares.leftTotal += shares.left[c];
    shares.rightTotal += shares.right[c];
  }
  // A side no speaker reaches (a mask of right speakers alone, say) hears
  // the other's. Of three channels or more, one at least reaches a side:
  // only the low-frequency one goes nowhere.
  if (shares.leftTotal == 0) {
    std::copy_n(shares.right, channels, shares.left);
    shares.leftTotal = shares.rightTotal;
  } else if (shares.rightTotal == 0) {
    std::copy_n(shares.left, channels, shares.right);
    shares.rightTotal = shares.leftTotal;
  }
  return shares;
}

}  // namespace

uint32_t FoldToStereo(int16_t* samples, uint32_t frames, uint32_t channels, uint32_t channelMask) {
  if (channels <= 2) return channels;
  const Shares shares = SharesOf(channels, channelMask);
  for (uint32_t i = 0; i < frames; ++i) {
    const int16_t* from = samples + size_t{i} * channels;
    int32_t left = 0;
    int32_t right = 0;
    for (uint32_t c = 0; c < channels; ++c) {
      left += shares.left[c] * from[c];
      right += shares.right[c] * from[c];
    }
    // The frame is read whole before its two samples are written.
    samples[2 * size_t{i}] = static_cast<int16_t>(left / shares.leftTotal);
    samples[2 * size_t{i} + 1] = static_cast<int16_t>(right / shares.rightTotal);
  }
  return 2;
}

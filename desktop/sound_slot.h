#pragma once
// SoundSlot: one of the 256 sound slots; a loaded sound plays in up to four
// copies at once.

#include <cstdint>

class SoundDevice;

inline constexpr int32_t kSoundSlotCount = 256;

class SoundSlot {
 public:
  // Stops and releases every copy and empties the slot.
  void FreeSoundSlot();

  int32_t bufferCount = 0;
  int32_t lastUsed = 0;
  const char* fileName = nullptr;
  SoundDevice* device = nullptr;
};

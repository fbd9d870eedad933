#pragma once
// SoundSlot on the handheld: one sound effect as a mixer chunk, heard as
// up to four copies at once, each on a mixer channel of its own. A playing
// sound is named by slot x 256 + its channel. One copy is not started again
// while it plays (so a sound started every frame keeps one channel); with
// more copies the next in turn is used, a playing one started over.
//
// A WAV or AIFF file is read and converted here to the mixer's rate as the
// desktop's mixer hears it (SDL 1.2's own conversion changes the length of
// most rates, and its loader trusts the file's header); of other files the
// mixer's loader gets those it plays safely (mixer_file_check.h).

#include <cstdint>
#include <memory>

struct Mix_Chunk;
struct SystemFile;
struct SoundData;
class SoundDevice;

inline constexpr int32_t kSoundSlotCount = 256;
inline constexpr int32_t kMaxSoundCopies = 4;

class SoundSlot {
 public:
  SoundSlot() = default;
  ~SoundSlot() { FreeSoundSlot(); }
  SoundSlot(const SoundSlot&) = delete;
  SoundSlot& operator=(const SoundSlot&) = delete;

  void InitSoundSlot();
  // Releases the chunk (the mixer stops it first).
  void FreeSoundSlot();
  // Replaces the sound by the file, opened by its name as given (no
  // look-up); 1 whether or not it could be loaded (the slot is then empty,
  // as for a file the mixer may not be handed).
  int32_t LoadSoundSlot(SoundDevice* device, const char* fileName, int32_t copies);
  // Plays the next copy at volume 0..100 (the pan is not used): its
  // channel, or -1 for an empty slot, a single copy still playing, or no
  // free channel.
  int32_t PlaySoundSlot(int32_t pan, int32_t volume);
  // 1 while the channel plays this slot's sound.
  int32_t IsSoundPlaying(int32_t channel) const;
  // Stops every channel of the mixer, not only this slot's; 1.
  int32_t StopSoundSlot();

  Mix_Chunk* chunk = nullptr;
  // The samples of a chunk the engine converted; the chunk only points at them.
  std::unique_ptr<int16_t[]> samples;
  int32_t copies = 0;
  // The channel each copy was last started on, -1 when none.
  int32_t channels[kMaxSoundCopies] = {-1, -1, -1, -1};
  int32_t nextCopy = 0;

 private:
  Mix_Chunk* LoadChunk(const char* fileName);
  // The file's sound converted to the mixer's rate; null on failure or
  // for a mixer that does not mix 16-bit stereo.
  Mix_Chunk* ConvertSound(SystemFile* file, const SoundData& data);
};

using SoundSlotTable = SoundSlot[kSoundSlotCount];

#pragma once
// SoundSlot: one loaded WAV file as up to four buffers sharing one sample
// block, so that a sound can be heard several times at once. The engine
// keeps a table of kSoundSlotCount of them; the commands use 0 to 127.

#include <cstdint>

class AudioBuffer;
struct SoundData;
struct SystemFile;
class SoundDevice;
struct WaveFileHeader;
struct WaveFormat;

inline constexpr int32_t kSoundSlotCount = 256;
inline constexpr int32_t kMaxSoundCopies = 4;

// Buffer flags of a sound: first with volume and pan control, then without.
inline constexpr uint32_t kSoundBufferFlags = 0x100C2;
inline constexpr uint32_t kSoundBufferFallbackFlags = 0x10002;

class SoundSlot {
 public:
  int32_t bufferCount = 0;  // copies, 1 to 4 while loaded, 0 when empty
  int32_t lastUsed = 0;     // the copy last chosen for playing
  const char* fileName = nullptr;  // the file being loaded; not owned, not kept
  SoundDevice* device = nullptr;
  AudioBuffer* buffers[kMaxSoundCopies] = {};  // copy 0 holds the samples

  SoundSlot() = default;
  ~SoundSlot();
  SoundSlot(const SoundSlot&) = delete;
  SoundSlot& operator=(const SoundSlot&) = delete;

  void InitSoundSlot();
  // Replaces the slot's sound by the WAV file with copies (1 to 4) copies;
  // 1 on success, 0 on failure, which leaves the slot empty.
  int32_t LoadSoundSlot(SoundDevice* soundDevice, const char* name, int32_t copies);
  // Reads the file named by fileName into a new copy 0; 1 on success. PCM
  // of 8 or 16 bits is copied as it stands; the other codings the engine
  // converts (sound_data.h) are decoded to 16 bits, any other refused.
  int32_t LoadWaveFile();
  // Copies byteCount bytes from file (from position, unless -1) into copy 0.
  int32_t FillSoundBuffer(SystemFile* file, uint32_t byteCount, int64_t position);
  // The copy to play next, or null.
  AudioBuffer* PickSoundBuffer();
  // Plays a copy at pan (-10000 to 10000) and volume (0 to 100); the copy's
  // index, or -1.
  int32_t PlaySoundSlot(int32_t pan, int32_t volume, uint32_t playFlags);
  int32_t IsSoundPlaying(int32_t copy);
  // Stops and rewinds every copy; 1 on success.
  int32_t StopSoundSlot();
  // Stops, releases every copy and empties the slot.
  void FreeSoundSlot();

 private:
  bool HasOpenDevice() const;
  // The samples of a coding the engine converts, and the 16-bit layout
  // they are converted to; false for any other or one past the cap.
  static bool DescribeConverted(SystemFile* file, const WaveFileHeader& header, SoundData* data,
                                WaveFormat* converted);
  // A new copy 0 of bytes in format; on two failures the device is dropped.
  bool CreateCopyZero(const WaveFormat& format, uint32_t bytes);
  // Decodes the samples into copy 0; 1 on success.
  int32_t FillDecoded(SystemFile* file, const SoundData& data);
  // Stops and rewinds the copies in order; false at the first failure.
  bool StopCopies();
  void ReleaseCopies();
  int32_t NextCopy(int32_t copy) const;
};

// SoundSlotTable: the engine's slots, created empty by start-up and reached
// through engineSettings.soundSlots.
using SoundSlotTable = SoundSlot[kSoundSlotCount];

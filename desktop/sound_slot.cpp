/*
 * Loads one WAV file into copy 0 of a slot's buffers, then duplicates it into the other copies so
 * that one sound can be heard several times at once. LoadSoundSlot empties the slot, and
 * LoadWaveFile reads the fixed header. It then either copies 8- or 16-bit PCM straight in through
 * FillSoundBuffer, or decodes a coding the engine converts to 16-bit samples through
 * DescribeConverted and FillDecoded. Playing reuses lastUsed while that copy is idle and moves to
 * the next non-empty copy when it is busy. HasOpenDevice (device, its device and a nonzero
 * bufferCount) gates playing and stopping.
 */
#include "desktop/sound_slot.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/basic_number.h"
#include "desktop/audio/audio_buffer.h"
#include "desktop/audio/audio_device.h"
#include "desktop/sound_device.h"
#include "desktop/sound_files/sound_decoder.h"
#include "desktop/sound_files/wave_file.h"

namespace {

// A status that cannot be read counts as 0, so the copy is taken as neither playing nor lost.
uint32_t StatusOf(AudioBuffer* buffer) {
  uint32_t status = 0;
  if (buffer->GetStatus(&status) != kAudioOk) return 0;
  return status;
}

}  // namespace

// Releases every copy still held without stopping it first, unlike FreeSoundSlot.
SoundSlot::~SoundSlot() { ReleaseCopies(); }

// Sets every buffer pointer to null without calling Release on it.
void SoundSlot::InitSoundSlot() {
  bufferCount = 0;
  lastUsed = 0;
  fileName = nullptr;
  device = nullptr;
  std::fill(std::begin(buffers), std::end(buffers), nullptr);
}

bool SoundSlot::HasOpenDevice() const { return device && device->device && bufferCount != 0; }

bool SoundSlot::StopCopies() {
  for (int32_t i = 0; i < bufferCount; ++i) {
    // A copy that could not be duplicated has nothing to stop.
    if (!buffers[i]) continue;
    if (buffers[i]->Stop() != kAudioOk) return false;
    if (buffers[i]->SetCurrentPosition(0) != kAudioOk) return false;
  }
  return true;
}

void SoundSlot::ReleaseCopies() {
  for (AudioBuffer*& buffer : buffers) {
    if (buffer) buffer->Release();
    buffer = nullptr;
  }
}

int32_t SoundSlot::LoadSoundSlot(SoundDevice* soundDevice, const char* name, int32_t copies) {
  // Stopping goes through the old device, so it comes before device is replaced.
  if (HasOpenDevice()) StopCopies();
  ReleaseCopies();
  lastUsed = 0;
  device = soundDevice;
  // Clamped before the device check: 0 becomes 1, and 9 becomes 4.
  copies = std::clamp(copies, 1, kMaxSoundCopies);
  if (!device || !device->device) {
    bufferCount = 0;
    fileName = nullptr;
    return 0;
  }
  bufferCount = copies;
  fileName = name;
  // LoadWaveFile takes the name from fileName, so the name is set only around this call.
  const int32_t loaded = LoadWaveFile();
  fileName = nullptr;  // the caller's text; nothing reads it later
  if (!loaded) {
    bufferCount = 0;
    return 0;
  }
  // A failed duplicate leaves its copy empty; choosing a copy skips it.
  for (int32_t i = 1; i < bufferCount; ++i) {
    // bufferCount still counts a copy whose duplicate failed; NextCopy and IsSoundPlaying skip its
    // null entry.
    device->device->DuplicateSoundBuffer(buffers[0], &buffers[i]);
  }
  return 1;
}

int32_t SoundSlot::LoadWaveFile() {
  if (!fileName || !device || !device->device) return 0;
  // The file layer turns '/' into the platform's separator; the file is held
  // from writers while it is read.
  SystemFile* file = OpenFileForSharedReading(fileName);
  if (!file) return 0;
  WaveFileHeader header;
  int32_t result = 0;
  // A header that fails to read leaves result at 0, and nothing is created.
  if (ReadWaveFileHeader(file, &header)) {
    WaveFormat plain = header.format;
    plain.formatTag = kWaveFormatPcm;
    // PCM of 8 or 16 bits goes to the buffer as the file holds it; other
    // codings the engine converts go as 16-bit samples.
    SoundData data;
    // plain's tag is forced to PCM so that IsPlayableFormat judges the layout alone. A 24-bit PCM
    // file fails that test and is tried as a converted coding instead.
    const bool asHeld = header.format.formatTag == kWaveFormatPcm && IsPlayableFormat(plain);
    if (asHeld) {
      result = CreateCopyZero(plain, header.dataSize) ? FillSoundBuffer(file, header.dataSize, -1) : 0;
    } else if (DescribeConverted(file, header, &data, &plain)) {
      // For example, 1000 frames of 2 channels give blockAlign 4 and a 4000-byte buffer.
      result = CreateCopyZero(plain, data.frameCount * plain.blockAlign) ? FillDecoded(file, data) : 0;
    }
    // Copy 0 may exist but be unfilled, so it is released rather than kept.
    if (!result) ReleaseCopies();
  }
  CloseFile(file);
  return result;
}

// converted arrives as header.format with the PCM tag, so its rate carries over unchanged.
bool SoundSlot::DescribeConverted(SystemFile* file, const WaveFileHeader& header, SoundData* data,
                                  WaveFormat* converted) {
  // The fixed layout skips what a longer format chunk adds, so a coding's
  // extra fields are its defaults.
  if (DescribeWaveCoding(header.format, nullptr, 0, data)) return false;
  data->offset = header.dataOffset;
  if (!HoldSamples(FileLength(file), header.dataSize, data)) return false;
  // Computed in 64 bits so that a large frame count cannot wrap past the cap.
  if (uint64_t{data->frameCount} * data->channels * 2 > kWaveDataCap) return false;
  converted->channels = data->channels;
  converted->bitsPerSample = 16;
  converted->blockAlign = static_cast<uint16_t>(data->channels * 2);
  converted->averageBytesPerSecond = converted->samplesPerSecond * converted->blockAlign;
  return true;
}

// On the second failure device becomes null, so HasOpenDevice stays false until the next
// LoadSoundSlot sets it again.
bool SoundSlot::CreateCopyZero(const WaveFormat& format, uint32_t bytes) {
  SoundBufferDescription description;
  description.flags = kSoundBufferFlags;
  description.bufferBytes = bytes;
  description.format = &format;
  AudioDevice* audio = device->device;
  if (audio->CreateSoundBuffer(description, &buffers[0]) != kAudioOk) {
    description.flags = kSoundBufferFallbackFlags;
    if (audio->CreateSoundBuffer(description, &buffers[0]) != kAudioOk) device = nullptr;
  }
  return buffers[0] != nullptr;
}

// The whole sound is decoded before the lock, and a failed allocation or decode answers 0. The
// lock may return two areas, so the samples are split between them in order. Unlock runs even when
// the areas fall short of all the bytes.
int32_t SoundSlot::FillDecoded(SystemFile* file, const SoundData& data) {
  const size_t samples = size_t{data.frameCount} * data.channels;
  std::unique_ptr<int16_t[]> decoded(new (std::nothrow) int16_t[samples]);
  SoundDecoder decoder(file, data);
  if (!decoded || !decoder.Decode(0, data.frameCount, decoded.get())) return 0;
  void* area[2] = {};
  uint32_t size[2] = {};
  const auto bytes = static_cast<uint32_t>(samples * 2);
  if (buffers[0]->Lock(0, bytes, &area[0], &size[0], &area[1], &size[1], kLockFromWriteCursor) !=
      kAudioOk) {
    return 0;
  }
  const auto* from = reinterpret_cast<const uint8_t*>(decoded.get());
  if (area[0]) std::memcpy(area[0], from, size[0]);
  if (area[1]) std::memcpy(area[1], from + size[0], size[1]);
  const bool whole = size[0] + size[1] == bytes;
  const bool unlocked = buffers[0]->Unlock(area[0], size[0], area[1], size[1]) == kAudioOk;
  return whole && unlocked ? 1 : 0;
}

// A position of -1 reads from where the file stands, which ReadWaveFileHeader leaves at the sample
// data.
int32_t SoundSlot::FillSoundBuffer(SystemFile* file, uint32_t byteCount, int64_t position) {
  if (!buffers[0]) return 0;
  if (position != -1 && !SeekFile(file, position, SeekFrom::kStart)) return 0;
  void* area[2] = {};
  uint32_t size[2] = {};
  if (buffers[0]->Lock(0, byteCount, &area[0], &size[0], &area[1], &size[1],
                       kLockFromWriteCursor) != kAudioOk) {
    return 0;
  }
  bool read = true;
  // Stops at the first short read, but the buffer is still unlocked.
  for (int k = 0; k < 2 && read; ++k) {
    if (area[k]) read = ReadFromFile(file, area[k], size[k]) == size[k];
  }
  const bool unlocked = buffers[0]->Unlock(area[0], size[0], area[1], size[1]) == kAudioOk;
  return read && unlocked ? 1 : 0;
}

// Searches the copies after copy, wrapping around. With bufferCount 4 and copy 3 it tries 0, 1, 2
// and then 3 itself, which is the answer when no other copy exists. It divides by bufferCount, so
// it needs a loaded slot.
int32_t SoundSlot::NextCopy(int32_t copy) const {
  for (int32_t k = 1; k <= bufferCount; ++k) {
    const int32_t next = (copy + k) % bufferCount;
    if (buffers[next]) return next;
  }
  return copy;
}

AudioBuffer* SoundSlot::PickSoundBuffer() {
  if (lastUsed < 0 || lastUsed >= bufferCount) return nullptr;
  AudioBuffer* candidate = buffers[lastUsed];
  if (!candidate) return nullptr;
  uint32_t status = StatusOf(candidate);
  // When the next copy is busy too, it is stopped and rewound so that the new play starts it from
  // the beginning.
  if (status & kStatusPlaying) {
    if (bufferCount < 2) return nullptr;  // a one-copy sound is busy
    lastUsed = NextCopy(lastUsed);
    candidate = buffers[lastUsed];
    status = StatusOf(candidate);
    if (status & kStatusPlaying) {
      candidate->Stop();
      candidate->SetCurrentPosition(0);
    }
  }
  if ((status & kStatusBufferLost) && candidate->Restore() != kAudioOk) return nullptr;
  return candidate;
}

int32_t SoundSlot::PlaySoundSlot(int32_t pan, int32_t volume, uint32_t playFlags) {
  if (!HasOpenDevice()) return -1;
  AudioBuffer* buffer = PickSoundBuffer();
  if (!buffer) return -1;
  // Volume 0 to 100 is -10000 to 0 hundredths of a decibel.
  buffer->SetVolume(ToInt32(volume * 100.0 - 10000.0));
  buffer->SetPan(pan);
  if (buffer->Play(0, 0, playFlags) != kAudioOk) return -1;
  return lastUsed;
}

int32_t SoundSlot::IsSoundPlaying(int32_t copy) {
  if (copy < 0 || copy >= bufferCount || !buffers[copy]) return 0;
  return (StatusOf(buffers[copy]) & kStatusPlaying) ? 1 : 0;
}

int32_t SoundSlot::StopSoundSlot() {
  if (!HasOpenDevice()) return 0;
  return StopCopies() ? 1 : 0;
}

// StopSoundSlot does nothing without an open device, but the copies are released either way.
void SoundSlot::FreeSoundSlot() {
  StopSoundSlot();
  ReleaseCopies();
  lastUsed = 0;
  bufferCount = 0;
}

#include "desktop/sound_files/sound_file_check.h"

#include <cstring>

#include "desktop/sound_files/aiff_file.h"
#include "desktop/sound_files/wave_file.h"
#include "desktop/sound_files/wave_format.h"

const SoundLibraryLimits kDesktopMusicLimits{kRateMin, kRateMax, 8};

namespace {

const char* LayoutFault(uint32_t channels, uint32_t rate, uint32_t bits,
                        const SoundLibraryLimits& limits) {
  if (channels == 0) return "no channels";
  if (channels > limits.mostChannels) return "too many channels";
  if (rate < limits.lowestRate) return "sample rate too low";
  if (rate > limits.highestRate) return "sample rate too high";
  if (bits == 0) return "no bits per sample";
  return nullptr;
}

const char* WaveFault(SystemFile* file, const SoundLibraryLimits& limits) {
  WaveChunks chunks;
  if (!ReadWaveChunks(file, &chunks)) return "bad WAV chunks";
  const WaveFormat& format = chunks.format;
  return LayoutFault(format.channels, format.samplesPerSecond, format.bitsPerSample, limits);
}

const char* AiffFault(SystemFile* file, const SoundLibraryLimits& limits) {
  AiffCommon common;
  if (!ReadAiffCommon(file, &common)) return "bad AIFF chunks";
  return LayoutFault(common.channels, common.rate, common.bits, limits);
}

}  // namespace

SoundFileKind SoundFileKindOf(SystemFile* file) {
  uint8_t head[12] = {};
  const bool read =
      SeekFile(file, 0, SeekFrom::kStart) && ReadFromFile(file, head, sizeof head) == sizeof head;
  SeekFile(file, 0, SeekFrom::kStart);
  if (!read) return SoundFileKind::kOther;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return SoundFileKind::kWave;
  }
  // The libraries take every FORM file for AIFF.
  if (std::memcmp(head, "FORM", 4) == 0) return SoundFileKind::kAiff;
  if (std::memcmp(head, "fLaC", 4) == 0) return SoundFileKind::kFlac;
  return SoundFileKind::kOther;
}

const char* SoundFileFault(SystemFile* file, const SoundLibraryLimits& limits) {
  const SoundFileKind kind = SoundFileKindOf(file);
  if (kind == SoundFileKind::kWave) return WaveFault(file, limits);
  if (kind == SoundFileKind::kAiff) return AiffFault(file, limits);
  return nullptr;
}

const char* SoundFileFaultOf(const char* name, const SoundLibraryLimits& limits) {
  SystemFile* file = name ? OpenFileForSharedReading(name) : nullptr;
  if (!file) return "cannot be opened";
  const char* fault = SoundFileFault(file, limits);
  CloseFile(file);
  return fault;
}

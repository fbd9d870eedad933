// Feeds arbitrary bytes to a sound slot as a WAV file: the header reader,
// the sample copy into the slot's buffer, and a few milliseconds of the
// sound mixed at the output's rate. The same bytes go through the checks
// both programs make before an audio library reads a file, and through the
// chunk walk and conversion of the handheld's effects.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/audio/pull_audio_output.h"
#include "desktop/sound_device.h"
#include "desktop/sound_files/aiff_file.h"
#include "desktop/sound_files/pcm_frames.h"
#include "desktop/sound_files/sound_file_check.h"
#include "desktop/sound_files/wave_file.h"
#include "desktop/sound_slot.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string wavePath;
PullAudioOutput* output = nullptr;
SoundDevice* device = nullptr;

// The handheld mixer's: what its converter holds.
constexpr SoundLibraryLimits kMixerLimits{4000, kRateMax, 8};

// Any window will do for the device; it is only remembered.
PlatformWindow* SomeWindow() { return reinterpret_cast<PlatformWindow*>(uintptr_t{0x1000}); }

bool Within(uint32_t channels, uint32_t rate, uint32_t bits, const SoundLibraryLimits& limits) {
  return channels >= 1 && channels <= limits.mostChannels && rate >= limits.lowestRate &&
         rate <= limits.highestRate && bits >= 1;
}

// A file the check lets through has the header the check was to ensure.
void CheckLetThrough(SystemFile* file, const SoundLibraryLimits& limits) {
  if (SoundFileFault(file, limits)) return;
  const SoundFileKind kind = SoundFileKindOf(file);
  if (kind == SoundFileKind::kWave) {
    WaveChunks chunks;
    const WaveFormat& f = chunks.format;
    if (!ReadWaveChunks(file, &chunks) ||
        !Within(f.channels, f.samplesPerSecond, f.bitsPerSample, limits)) {
      std::abort();
    }
  } else if (kind == SoundFileKind::kAiff) {
    AiffCommon common;
    if (!ReadAiffCommon(file, &common) || !Within(common.channels, common.rate, common.bits, limits)) {
      std::abort();
    }
  }
}

// The handheld's way with an effect it plays itself: the data read whole,
// converted to 44,100 Hz stereo within the cap.
void ConvertAsTheHandheld(SystemFile* file, size_t size) {
  WaveChunks chunks;
  if (SoundFileKindOf(file) != SoundFileKind::kWave || !ReadWaveChunks(file, &chunks)) return;
  if (!IsPlayableFormat(chunks.format) || chunks.dataSize > kWaveDataCap) return;
  if (chunks.dataSize > size) return;  // a short read refuses it
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[chunks.dataSize]);
  if (ReadFromFile(file, bytes.get(), chunks.dataSize) != chunks.dataSize) return;
  const PcmFrames frames{bytes.get(), chunks.format, chunks.dataSize / chunks.format.blockAlign};
  const uint64_t length =
      ResampledLength(frames.count, ResampleStep(chunks.format.samplesPerSecond, 44100));
  if (length == 0 || length > kWaveDataCap / 4) return;
  std::unique_ptr<int16_t[]> converted(new int16_t[length * 2]);
  ResampleToStereo16(frames, 44100, converted.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  wavePath = FuzzFolder() + "/input.wav";
  output = new PullAudioOutput(44100);
  device = new SoundDevice(output);
  if (device->OpenSoundDevice(SomeWindow()) != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(wavePath, data, size);
  SystemFile* file = OpenFileForReading(wavePath.c_str());
  WaveFileHeader header;
  const bool readable = file && ReadWaveFileHeader(file, &header);
  if (readable && (header.dataSize > kWaveDataCap || header.dataSize > size)) std::abort();
  if (file) {
    CheckLetThrough(file, kDesktopMusicLimits);
    CheckLetThrough(file, kMixerLimits);
    ConvertAsTheHandheld(file, size);
  }
  CloseFile(file);

  SoundSlot slot;
  const int32_t copies = size > 0 ? 1 + data[size - 1] % 4 : 1;
  if (slot.LoadSoundSlot(device, wavePath.c_str(), copies) == 1) {
    slot.PlaySoundSlot(-2500, 80, 0);
    slot.PlaySoundSlot(2500, 100, 1);  // a looping copy beside it
    output->Pull(441);
    slot.StopSoundSlot();
  }
  slot.FreeSoundSlot();
  return 0;
}

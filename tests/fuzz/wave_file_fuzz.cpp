// Feeds arbitrary bytes to a sound slot as a WAV file: the header reader,
// the sample copy into the slot's buffer, and a few milliseconds of the
// sound mixed at the output's rate.

#include <cstdint>
#include <string>

#include "desktop/audio/pull_audio_output.h"
#include "desktop/sound_device.h"
#include "desktop/sound_slot.h"
#include "desktop/wave_file.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string wavePath;
PullAudioOutput* output = nullptr;
SoundDevice* device = nullptr;

// Any window will do for the device; it is only remembered.
PlatformWindow* SomeWindow() { return reinterpret_cast<PlatformWindow*>(uintptr_t{0x1000}); }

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
  CloseFile(file);
  if (readable && (header.dataSize > kWaveDataCap || header.dataSize > size)) std::abort();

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

// Feeds arbitrary bytes to a sound slot as a WAV file: the header reader,
// the sample copy or decoding into the slot's buffer, and a few
// milliseconds of the sound mixed at the output's rate. The same bytes go
// through the engine's reading of WAV and AIFF files for both programs:
// the chunk walks, the decoder and the plain WAV written for a library.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "desktop/audio/pull_audio_output.h"
#include "desktop/sound_device.h"
#include "desktop/sound_files/plain_wave_stream.h"
#include "desktop/sound_files/sound_decoder.h"
#include "desktop/sound_files/sound_file_check.h"
#include "desktop/sound_files/stereo_fold.h"
#include "desktop/sound_files/wave_file.h"
#include "desktop/sound_slot.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string wavePath;
PullAudioOutput* output = nullptr;
SoundDevice* device = nullptr;

// Any rate and up to eight channels, as the handheld's effects take them.
constexpr SoundLibraryLimits kEffectLimits{kRateMin, kRateMax, kMostFoldedChannels, 0};

// Any window will do for the device; it is only remembered.
PlatformWindow* SomeWindow() { return reinterpret_cast<PlatformWindow*>(uintptr_t{0x1000}); }

// A WAV or AIFF file the engine takes: its samples lie within the file and
// decode whole, and the plain WAV written of them reads whole, as long as
// its header says, the samples folded to at most two channels.
void ReadAsTheEngine(SystemFile* file, size_t size) {
  const SoundFileKind kind = SoundFileKindOf(file);
  SoundData data;
  if (SoundFileFault(file, kind, kEffectLimits, &data)) return;
  if (kind != SoundFileKind::kWave && kind != SoundFileKind::kAiff) return;
  if (data.frameCount == 0 || data.offset < 0 || uint64_t(data.offset) + data.byteCount > size) {
    std::abort();
  }
  const size_t samples = size_t{data.frameCount} * data.channels;
  if (samples > (size_t{1} << 22)) return;  // a few MB at most, as the handheld's cap does
  std::unique_ptr<int16_t[]> decoded(new int16_t[samples]);
  SoundDecoder decoder(file, data);
  if (!decoder.Decode(0, data.frameCount, decoded.get())) std::abort();
  std::unique_ptr<PlainWaveStream> stream = PlainWaveStream::Open(file, data);
  if (!stream) return;
  std::unique_ptr<uint8_t[]> plain(new uint8_t[stream->Size()]);
  const auto plainSize = static_cast<uint32_t>(stream->Size());
  if (stream->ReadAt(0, plain.get(), plainSize) != plainSize) std::abort();
  const uint32_t kept = FoldToStereo(decoded.get(), data.frameCount, data.channels, data.channelMask);
  const size_t keptBytes = size_t{data.frameCount} * kept * 2;
  if (plainSize != kPlainWaveHeaderBytes + keptBytes ||
      std::memcmp(plain.get() + kPlainWaveHeaderBytes, decoded.get(), keptBytes) != 0) {
    std::abort();
  }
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
    ReadAsTheEngine(file, size);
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

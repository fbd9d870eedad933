// Feeds arbitrary bytes to the handheld's sound loaders on the model of its
// machine, with SDL 1.2's mixer on its disk driver writing nowhere: as an
// effect (the engine's reading and conversion, or the mixer's loader for
// the kinds it is handed) and as music (the engine's plain stream, or the
// mixer's own reader), both started and mixed for a few of the mixer's
// buffers. Nothing may crash or hang, in the engine or in the mixer it
// hands a file.

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "handheld/device/device_model.h"
#include "handheld/music_file_loader.h"
#include "handheld/sound_device.h"
#include "handheld/sound_slot.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/fuzz/mixer_moment.h"

namespace {

std::string soundPath;
DeviceModel* model = nullptr;
SoundDevice* device = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  const std::string root = FuzzFolder() + "/card";
  std::filesystem::create_directories(root + "/mnt/sd/game/sounds");
  std::filesystem::current_path(root + "/mnt/sd/game");
  soundPath = root + "/mnt/sd/game/sounds/input.wav";
  model = new DeviceModel(root);
  UseDevice(model);
  UseQuickSilentAudioDriver();
  device = new SoundDevice;
  if (device->OpenSoundDevice() != 0) std::abort();
  CountMixedBuffers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(soundPath, data, size);
  SoundSlot slot;
  const int32_t copies = size > 0 ? 1 + data[size - 1] % 4 : 1;
  slot.LoadSoundSlot(device, "sounds/input.wav", copies);
  if (slot.chunk) slot.PlaySoundSlot(0, 100);
  Mix_Music* music = LoadMusicFile("sounds/input.wav");
  if (music) Mix_PlayMusic(music, -1);
  LetTheMixerMix(3);
  slot.StopSoundSlot();
  slot.FreeSoundSlot();
  if (music) Mix_FreeMusic(music);
  return 0;
}

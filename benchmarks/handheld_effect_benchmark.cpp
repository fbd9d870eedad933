// The handheld's effects loaded on the model of its machine: 32 one-second
// 48 kHz WAV effects of 16-bit stereo, converted by the engine to the
// mixer's 44,100 Hz (SoundSlot::LoadSoundSlot), against SDL_mixer 1.2's
// own loader of the same files (which converts them as SDL 1.2 does, to a
// length that is not the file's). Run under callgrind for instructions:
//   valgrind --tool=callgrind --toggle-collect='*LoadEffects*'
//     bin/handheld_effect_benchmark --benchmark_filter=Engine --benchmark_min_time=0.000001

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/handheld_machine.h"
#include "handheld/sound_device.h"
#include "handheld/sound_slot.h"
#include "tests/audio/wave_builder.h"

namespace {

constexpr int kEffects = 32;
constexpr uint32_t kRate = 48000;

struct EffectMachine {
  EffectMachine() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::create_directories(handheld.root / "mnt/sd/game/sounds");
    std::filesystem::current_path(handheld.root / "mnt/sd/game");
    WaveShape shape;
    shape.rate = kRate;
    shape.channels = 2;
    std::vector<uint8_t> samples;
    for (uint32_t i = 0; i < kRate; ++i) {
      WaveBuilder::Put16(samples, (i * 37) & 0x7FFF);
      WaveBuilder::Put16(samples, (i * 53) & 0x7FFF);
    }
    const std::vector<uint8_t> bytes = WaveBuilder::Build(shape, samples);
    for (int k = 0; k < kEffects; ++k) {
      names.push_back("sounds/effect" + std::to_string(k) + ".wav");
      std::ofstream out(handheld.root / "mnt/sd/game" / names.back(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    device.OpenSoundDevice();
  }
  ~EffectMachine() { device.CloseSoundDevice(); }

  HandheldMachine handheld{"quorral-handheld-effects", nullptr};
  SoundDevice device;
  std::vector<std::string> names;
};

__attribute__((noinline)) void LoadEffectsByTheEngine(EffectMachine& machine, SoundSlot* slots) {
  for (int k = 0; k < kEffects; ++k) slots[k].LoadSoundSlot(&machine.device, machine.names[k].c_str(), 1);
}

__attribute__((noinline)) void LoadEffectsBySdl(EffectMachine& machine, Mix_Chunk** chunks) {
  for (int k = 0; k < kEffects; ++k) {
    chunks[k] = Mix_LoadWAV_RW(SDL_RWFromFile(machine.names[k].c_str(), "rb"), 1);
  }
}

void EngineConversion(benchmark::State& state) {
  EffectMachine machine;
  SoundSlot slots[kEffects];
  for (auto _ : state) LoadEffectsByTheEngine(machine, slots);
  for (SoundSlot& slot : slots) {
    if (!slot.chunk) state.SkipWithError("an effect did not load");
    slot.FreeSoundSlot();
  }
  state.counters["output frames"] = 32.0 * 44100;
}
BENCHMARK(EngineConversion)->Unit(benchmark::kMillisecond);

void SdlLoader(benchmark::State& state) {
  EffectMachine machine;
  Mix_Chunk* chunks[kEffects] = {};
  for (auto _ : state) {
    LoadEffectsBySdl(machine, chunks);
    state.PauseTiming();
    for (Mix_Chunk*& chunk : chunks) {
      if (!chunk) state.SkipWithError("an effect did not load");
      Mix_FreeChunk(chunk);
      chunk = nullptr;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(SdlLoader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

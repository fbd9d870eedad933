#pragma once
// A moment of a mixer's play for the fuzz targets of music, counted in the
// buffers the mixer mixes: a piece plays a while before it is freed, so
// that what a playing piece does is fuzzed too, not only its opening. The
// audio driver is SDL's disk driver writing nowhere, a buffer a millisecond.

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>

inline std::atomic<uint32_t>& MixedBuffers() {
  static std::atomic<uint32_t> count{0};
  return count;
}

inline void CountMixedBuffer(void*, Uint8*, int) { ++MixedBuffers(); }

// Before the mixer opens its device.
inline void UseQuickSilentAudioDriver() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
}

// Once the mixer's device is open.
inline void CountMixedBuffers() { Mix_SetPostMix(CountMixedBuffer, nullptr); }

// Returns once the mixer has mixed count buffers more. A mixer whose thread
// never comes back from a piece keeps it waiting: the fuzzer's time limit
// for an input reports that piece.
inline void LetTheMixerMix(uint32_t count) {
  const uint32_t from = MixedBuffers();
  while (MixedBuffers() - from < count) SDL_Delay(1);
}

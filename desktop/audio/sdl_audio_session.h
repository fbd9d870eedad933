#pragma once
// The machine's one audio device, opened through SDL_mixer and shared by the
// music player and the effects mixer. Each user opens it and closes it once;
// the device stays open while anyone holds it.

#include <cstdint>

// The device's format: 16-bit stereo at this rate (SDL_mixer converts).
inline constexpr int32_t kSessionRate = 44100;
inline constexpr int32_t kSessionChunkFrames = 1024;

// True when the device is open for the caller; *rate gets its rate.
bool OpenAudioSession(int32_t* rate);
void CloseAudioSession();

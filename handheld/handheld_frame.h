#pragma once
// What the handheld's frame commands add to the shared ones
// (desktop/frame_commands.h, desktop/screen_commands.h).

#include <cstdint>

// Suspends the program for that many milliseconds (an interrupted sleep is
// not resumed).
void SleepMilliseconds(uint32_t milliseconds);

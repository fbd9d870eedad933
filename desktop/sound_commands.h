#pragma once
// The sound-effect commands over the engine's table of sound slots. A sound
// that plays is named by its handle, slot x 256 + copy.

#include "core/basic_string.h"

inline constexpr int32_t kLastCommandSlot = 127;

// Loads a WAV file (through the media archive) into slot with 1 to 4 copies.
void LOADEFFECT(const BasicString& fileName, double slot, double copies);
// Plays slot at pan -1..1 and volume 0..1; the handle, or -1.
double PLAYEFFECT(double slot, double pan, double volume);
// 1 while the sound of handle plays, else 0.
double EFFECTPLAYING(double handle);
// Stops and rewinds every sound of slots 0 to 127.
void STOPALLEFFECTS();

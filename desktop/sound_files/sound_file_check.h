#pragma once
// What the engine checks before an audio library is handed a sound or
// music file. The libraries read the headers of WAV and AIFF files
// themselves and trust them: a channel count of 0 (or one past what their
// 8-bit field holds) or a rate they cannot convert crashes or hangs them.
// So those headers are read here first; other kinds (OGG, MP3, MOD, MIDI)
// go to the library as they are.

#include <cstdint>

#include "core/system_files.h"

enum class SoundFileKind { kWave, kAiff, kFlac, kOther };

// The kind by the file's first bytes, as the libraries tell it; the file is
// left at its start.
SoundFileKind SoundFileKindOf(SystemFile* file);

// What a library plays safely of the files it reads itself.
struct SoundLibraryLimits {
  uint32_t lowestRate;
  uint32_t highestRate;
  uint16_t mostChannels;
};

// SDL2_mixer's music: the rates a sound buffer takes, up to eight channels.
extern const SoundLibraryLimits kDesktopMusicLimits;

// Null when the library may be handed the file; else why not, in a line.
const char* SoundFileFault(SystemFile* file, const SoundLibraryLimits& limits);

// SoundFileFault of the file of that name, opened as the engine's files
// are; one that cannot be opened has a fault too.
const char* SoundFileFaultOf(const char* name, const SoundLibraryLimits& limits);

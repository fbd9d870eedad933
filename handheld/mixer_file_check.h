#pragma once
// What the handheld's SDL_mixer 1.2 may be handed. Its FLAC decoder writes
// past its buffer on a damaged frame and hangs on a low rate, so FLAC is
// refused, effects and music alike. WAV and AIFF files it converts itself
// are checked against what its converter can do.

#include "core/system_files.h"
#include "desktop/sound_files/sound_file_check.h"

// SDL 1.2 converts a sound in at most nine steps and writes any more past
// them: below 4,000 Hz an 8-bit file headed for the mixer's rate needs more.
extern const SoundLibraryLimits kHandheldMixerLimits;

// Null when the mixer may load the file, as an effect or as music of its
// kind; else why not.
const char* MixerRefusal(SystemFile* file);

// Null when the mixer may load the file of that name as music (it goes by
// the name's ending first); else why not.
const char* MusicRefusal(const char* name);

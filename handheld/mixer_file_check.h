#pragma once
// What the handheld's SDL_mixer 1.2 may be handed. The engine reads WAV
// and AIFF files itself and hands the mixer their samples; of the other
// kinds the mixer gets only those it plays safely. Its FLAC decoder writes
// past its buffer on a damaged frame and hangs on a low rate, so FLAC is
// refused, effects and music alike.

#include "desktop/sound_files/sound_file_check.h"

// Effects: WAV and AIFF converted by the engine at any rate a sound buffer
// takes; OGG and VOC through the mixer's loader.
extern const SoundLibraryLimits kHandheldEffectLimits;

// Music: WAV and AIFF as the engine's plain stream, converted by the mixer,
// which does it in at most nine steps and writes any more past them: below
// 4,000 Hz an 8-bit file headed for the mixer's rate needs more. OGG, MIDI,
// the tracker formats and MP3 in their own bytes.
extern const SoundLibraryLimits kHandheldMusicLimits;

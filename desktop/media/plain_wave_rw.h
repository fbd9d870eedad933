#pragma once
// The engine's plain WAV stream (PlainWaveStream) as an SDL2 stream, for
// the mixer to read as a file: the mixer gets only samples the engine
// decoded.

#include "core/system_files.h"
#include "desktop/sound_files/sound_data.h"

struct SDL_RWops;

// A stream at position 0 of the plain WAV of the file's samples; it owns
// the file and closes it when closed. Null (the file closed) when the
// samples do not fit a WAV file or for no memory.
SDL_RWops* OpenPlainWaveRw(SystemFile* file, const SoundData& data);

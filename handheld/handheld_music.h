#pragma once
// The handheld's music state and its movie commands, beside the shared
// music commands (desktop/music_commands.h). Music is one mixer music
// object, repeated by the mixer itself; movies do not play on the handheld.

#include <cstdint>

#include "core/basic_string.h"

struct _Mix_Music;

// The music playing, null when none.
_Mix_Music* CurrentMusic();
// The level SETMUSICLEVEL applied last, -1 when none.
double LastMusicLevel();

// Print "PLAYMOVIE + LOOPMOVIE only on Win32" and play nothing.
void PLAYMOVIE(const BasicString& fileName);
void LOOPMOVIE(const BasicString& fileName);
int32_t PlayMovieFile(BasicString fileName, int32_t loop);

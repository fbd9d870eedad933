#pragma once
// Movies: played over the main window, scaled to fit and centred, blocking
// the program until they end or a key is typed or a mouse button pressed.

#include <cstdint>

#include "core/basic_string.h"
#include "desktop/media/media_window.h"

// Plays the movie once.
void PLAYMOVIE(const BasicString& fileName);
// Plays the movie again and again until a key or a mouse button.
void LOOPMOVIE(const BasicString& fileName);
void PlayMovieFile(BasicString fileName, int32_t loop);

// The largest rectangle of the source's shape that fits a client area of
// width x height, centred in it; empty for an empty source.
MediaRect FitMovieRectangle(const MediaRect& source, int32_t clientWidth, int32_t clientHeight);

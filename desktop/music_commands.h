#pragma once
// Music: one piece in the hidden media window, repeating without end. The
// player repeats it itself where it can; one that plays it once is started
// again by RestartEndedMusic, run by the frame command and the waiting
// loops, once its end time has passed.

#include "core/basic_string.h"

// Replaces any music by this file (through the music archive), repeating.
void PLAYMUSIC(const BasicString& fileName);
// Stops and closes the music.
void HALTMUSIC();
// Sets the music volume (1.0 normal); the level last sent is not sent again.
void SETMUSICLEVEL(double level);
// Restarts the music once ELAPSEDMS has reached its end time.
void RestartEndedMusic();
// Resolves a music or movie name in place through the music archive: the
// file itself, or the archive member unpacked to a temporary file.
bool ResolveMusicArchiveName(BasicString& name);
// Frees the resolved music name (at program exit).
void FreeMusicFileName();

// Shortest time between two starts of the music, in ms.
inline constexpr double kShortestMusicRun = 500.0;

// The clock music end times are measured in: ELAPSEDMS. Tests set their own;
// null restores the engine's.
using MusicClock = double (*)();
void SetMusicClock(MusicClock clock);

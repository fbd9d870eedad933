#pragma once
// The handheld's music files as the mixer gets them: WAV and AIFF as the
// engine's plain stream of the samples it decoded, the other kinds the
// mixer plays in their own bytes, by the kind their first bytes name.

struct _Mix_Music;

// The music of the file of that name (as named, no look-up), or null with
// the mixer's error saying "<name>: <why>" for a file the mixer may not be
// handed, or what the mixer said.
_Mix_Music* LoadMusicFile(const char* name);

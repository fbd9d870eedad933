#pragma once
// Music commands: the music plays in a media window (EngineSettings::
// musicWindow) and is restarted by the frame command when it has ended.

// The last level sent to the music window; -1 = none.
extern double musicLevelCache;

// Stops and closes the music.
void HALTMUSIC();

#pragma once
// The project settings the game's entry stores before the engine starts:
// 320 x 240 at 60 frames per second, debug off, no multisampling, no
// pointer capture; windowed on the desktop, full screen on the handheld
// (built with QUORRAL_HANDHELD), the one difference between the two.

void StoreProjectSettings();

// The name the handheld's own start-up knows the same routine by.
inline void SetProjectSettings() { StoreProjectSettings(); }

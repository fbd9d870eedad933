#pragma once
// The mouse and the pointer around opening the music player. Opening a
// player must not leave the mouse in the wrong mode or the pointer shown
// when the program hid it; these are the input layer's steps of PLAYMUSIC.

#include <cstdint>

// Takes the mouse exclusively (level 5) and hides the pointer; answers the
// pointerShown value it found.
int32_t HoldPointerForMusic();

// Gives the mouse back: level 6 when the remembered pointer was shown, else
// 5; puts the pointer back as it was.
void RestorePointerAfterMusic(int32_t rememberedPointerShown);

// With the pointer hidden: shows it and hides it again as SHOWPOINTER does,
// which re-takes the mouse and puts the system cursor at the mouse position.
void RefreshHiddenPointer();

#include "desktop/music_pointer.h"

// The music player opens no window of its own, so nothing takes the mouse
// or the pointer from the program: until the input devices exist, there is
// nothing to hold or restore.

int32_t HoldPointerForMusic() { return 0; }

void RestorePointerAfterMusic(int32_t) {}

void RefreshHiddenPointer() {}

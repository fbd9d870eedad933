#pragma once
// Page Up and Page Down step the effect volume by 0.1 every 11 passes while
// held; the new level also goes to the music.

void HandleVolumeKeys();

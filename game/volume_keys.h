#pragma once
// Page Up and Page Down step the effect volume by 0.1, once for a press and
// every 11 passes while held, as the latched keys act; the new level also
// goes to the music.

void HandleVolumeKeys();

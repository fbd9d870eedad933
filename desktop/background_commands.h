#pragma once
// Background commands. Background 0 is drawn at the start of every frame.

#include "core/basic_string.h"

// Empties background 0 and clears the screen.
void CLEARBACKGROUND();
// Copies the whole screen into background 0.
void GRABSCREENTOBACKGROUND();
// Loads an image as background 0 and draws it; when it cannot be loaded,
// background 0 is emptied and the screen cleared. Each step is logged.
void LOADBACKGROUNDIMAGE(BasicString name);
// Fades from the screen to the image over 1500 ms of frames and leaves the
// image as background 0. 0 when the name resolves to nothing, else 1.
double CROSSFADETOIMAGE(BasicString name);

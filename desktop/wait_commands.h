#pragma once
// Commands that wait for the user: short idle waits and line input.

#include "core/basic_string.h"

// Returns when keys, mouse or joysticks changed, or after 15 short passes.
void WaitAnyInput();
// Returns after a character was typed and the typing ended.
void WAITFORKEY();
// Returns when a mouse button goes down (after any held one was released).
void WAITFORMOUSE();
// Lets the user edit text at (x, y) until Enter.
void TEXTINPUT(BasicString& text, double x, double y);
// Lets the user type a line at (x, y) and stores its number.
void NUMBERINPUT(double* result, double x, double y);

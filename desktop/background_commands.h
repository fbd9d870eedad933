#pragma once
// Background commands.

// Empties background 0 and clears the screen.
void CLEARBACKGROUND();

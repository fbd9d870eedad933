#pragma once
// Screen mode and the 2D drawing area.

// Changes size and full-screen mode and binds input and sound to the window.
void SCREENMODE(double width, double height, double fullScreen);
// The screen size into two number variables.
void QUERYSCREENSIZE(double* width, double* height);
// Ends an open shadow pass and sets the viewport (numbers truncated).
void SETDRAWAREA(double x, double y, double w, double h);

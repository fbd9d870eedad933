#pragma once
// Commands for dots, lines, rectangles, polygons and reading pixels.
// Colours are 0x00BBGGRR; the sprite key colour draws with alpha 0.

void DRAWDOT(double x, double y, double color);
void PLOTLINE(double x1, double y1, double x2, double y2, double color);
// Negative sizes reach back from x or y.
void FILLRECTANGLE(double x, double y, double w, double h, double color);
// The pixel at (x, y) as 0x00BBGGRR.
double READPIXEL(double x, double y);
// Starts a polygon textured with sprite n (-1: untextured).
void BEGINPOLYGON(double n);
// Adds a vertex at (x, y) with the position (tx, ty) in the sprite's image.
void ADDPOLYVERTEX(double x, double y, double tx, double ty, double color);
// Draws the polygon's vertices as a fan; they must run counter-clockwise.
void FINISHPOLYGON();

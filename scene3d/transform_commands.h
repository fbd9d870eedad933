#pragma once
// 3D commands on the current level of the object transform stack.

struct NumberArray;

// Appends a rotation (degrees about the axis); a 17th on a level is ignored.
void ADDROTATION(double angle, double x, double y, double z);
// The level starts again from its parent with this translation or scale.
void SETPOSITION(double x, double y, double z);
void SETSCALE(double x, double y, double z);
// Appends the 16 numbers (column order) as a matrix; only a one-dimensional
// array of exactly 16 elements counts, and a 17th on a level is ignored.
void MULTOBJECTMATRIX(const NumberArray& array);
// Opens a level on the current one; nothing on the last of the 16.
void PUSHTRANSFORM();
void POPTRANSFORM();

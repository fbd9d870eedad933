#pragma once
// 3D commands that load, build, save and read objects. Object numbers
// outside 0..4095 do nothing (and answer 0).

#include "core/basic_string.h"

struct NumberArray;

// Starts building the object: its first primitive a triangle strip.
void BEGINOBJECT(double object);
void ADDOBJECTVERTEX(double x, double y, double z, double u, double v, double colour);
// A new triangle strip in the object being built.
void NEWOBJECTSTRIP();
void ENDOBJECT();
// How ENDOBJECT computes normals: 0 none, 1 flat, 2 smooth (the remainder
// of the number divided by 3, with its sign).
void SETNORMALMODE(double mode);
// Loads a model or world file (resolved through the media archive); 1 when
// loaded. A name found nowhere, or of 1024 bytes or more, leaves the object
// as it was.
double LOADOBJECT(const BasicString& name, double object);
// Writes the object's first mesh as a packed model; 1 when written.
double SAVEOBJECT(const BasicString& name, double object);
// Triangles of frame 0 over the object's meshes.
double OBJECTTRIANGLECOUNT(double object);
// The triangle's corners k = 0..2 into array(k, j): x, y, z, u, v, colour
// (unsigned), normal x, y, z. Triangles count on across the meshes; a
// negative number or one past the last leaves the array zeroed.
void GETOBJECTTRIANGLE(double object, double frame, double triangle, NumberArray& array);

#pragma once
// 3D hit-test commands: the object as the current transform level places
// it, one frame of every mesh. In debug mode each draws what it tested.

// 1 when the sphere touches a triangle, else 0.
double OBJECTHITSSPHERE(double object, double frame, double radius, double x, double y, double z);
// 1 when the box of the centre and the full sizes overlaps a triangle.
double OBJECTHITSBOX(double object, double frame, double x, double y, double z, double width,
                     double height, double depth);
// The distance along the ray (unit direction) to the nearest hit in front,
// else the negative one nearest behind, else 0.
double OBJECTRAYHIT(double object, double frame, double x, double y, double z, double dx, double dy,
                    double dz);

#pragma once
// Collision commands: pixel-exact tests of sprites and strip frames, and
// the rectangle test. Results are 1 or 0; sprite numbers outside 0..65535
// collide with nothing.

// Do the two sprites, their top-left corners at the positions, share a
// solid pixel?
double SPRITESCOLLIDE(double sprite1, double x1, double y1, double sprite2, double x2, double y2);
// The same for frame1 of strip sprite1 and frame2 of strip sprite2.
double FRAMESCOLLIDE(double sprite1, double frame1, double x1, double y1, double sprite2,
                     double frame2, double x2, double y2);
// Do the rectangles overlap? Negative sizes reach back from x or y;
// touching edges overlap.
double RECTSOVERLAP(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                    double h2);

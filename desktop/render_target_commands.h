#pragma once
// Commands of the render targets: screens 0 to 31 that draw into a sprite.

// Makes screen s draw into sprite n of w x h pixels (a fresh, transparent
// picture); screens outside 0..31 and sprites outside the table are ignored.
void CREATERENDERTARGET(double s, double n, double w, double h);
// Directs drawing into screen s; a negative number returns to the screen,
// a screen never created or beyond 31 changes nothing.
void SELECTRENDERTARGET(double s);

#pragma once
// Sprite and frame drawing commands and the blend mode. Sprite numbers
// outside 0..65535 are ignored.

// Sprite n with its top-left corner at (x, y), rounded up.
void BLITSPRITE(double n, double x, double y);
// Sprite n into x, y, w, h; a negative width or height mirrors it.
void BLITSPRITESTRETCHED(double n, double x, double y, double w, double h);
// Sprite n scaled by sx, sy about its centre, its top-left at (x, y) unscaled.
void BLITSPRITESCALED(double n, double x, double y, double sx, double sy);
// Sprite n turned by angle degrees counter-clockwise about its centre.
void BLITSPRITEROTATED(double n, double x, double y, double angle);
// The same, also scaled by zoom.
void BLITSPRITEROTOZOOM(double n, double x, double y, double angle, double zoom);
// Frame k of strip n at (x, y), rounded up.
void BLITFRAME(double n, double k, double x, double y);
void BLITFRAMESTRETCHED(double n, double k, double x, double y, double w, double h);
void BLITFRAMEROTOZOOM(double n, double k, double x, double y, double angle, double zoom);
// 0: blending off; v > 0: additive at min(v, 1); v < 0 (and NaN): alpha
// blending at min(-v, 1).
void SETBLENDMODE(double v);

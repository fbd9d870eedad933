#pragma once
// Whether an attack lands: the fighters at overlapping depth and their
// frames touching pixel by pixel. A landed attack knocks the victim back,
// counts a hit and plays the hit sound; more than ten hits knock it down.

// Once per fight pass, after both fighter routines.
void DetectHits();

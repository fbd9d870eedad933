#pragma once
// The frame command, the engine clock and the timing commands.

#include <cstdint>

class ZezaROZaderozi;

// The engine clock in milliseconds (the renderer's counter, else the
// millisecond clock); 0 before the renderer exists.
double NowMilliseconds();

// Presents the frame the game drew and prepares the next one; may end the
// program (escape while allowed, Alt+F4).
void SHOWFRAME();

void SetFrameRate(ZezaROZaderozi* renderer, int32_t framesPerSecond);
void FRAMERATE(double framesPerSecond);
double FRAMETIME();
double ELAPSEDMS();
// Sleeps without pumping messages; negative or NaN counts sleep not at all.
void SLEEPMS(double milliseconds);
double ISFULLSCREEN();

#pragma once
// The commands the game reads the keyboard, the mouse and the joysticks
// with: thin functions over the input object. Numbers are truncated toward
// zero; truth values are 1 and 0.

#include "core/basic_string.h"

// 1 while the key of scan code k (its low 8 bits) is held; polls first.
double GETKEYSTATE(double k);
// The character just typed, or the empty string.
BasicString GETTYPEDCHAR();

// Joystick n is the low 8 bits of the number as a signed byte; a number
// outside 0..9 reads a joystick that does not exist (all zero).
// Axes divided by 32767 and limited to -1..1.
double JOYAXISX(double n);
double JOYAXISY(double n);
double JOYAXISZ(double n);
double JOYAXISRX(double n);
double JOYAXISRY(double n);
double JOYAXISRZ(double n);
// The first hat: 1 right, -1 left (x); -1 up, 1 down (y); else 0.
double JOYHATX(double n);
double JOYHATY(double n);
// The raw byte of button k (0..31; 128 when pressed); 0 for other k.
double JOYBUTTON(double n, double k);
// Joystick 0: x and y as -1, 0 or 1 (the axis / 30000 truncated), then the
// raw bytes of buttons 0 and 1.
void READJOYSTATE(double* x, double* y, double* button1, double* button2);
BasicString JOYSTICKNAME(double n);
double COUNTJOYSTICKS();
// A constant force on joystick n for duration ms, direction x, y in -1..1.
void PLAYJOYFORCE(double n, double duration, double x, double y);

// The kept mouse position, limited to the screen, and the left and right
// buttons held.
void QUERYMOUSE(double* x, double* y, double* left, double* right);
// k 0 dx, 1 dy, 2 wheel, 3 left, 4 right, 5 middle; 0 for other k or a
// failed read.
double GETMOUSEVALUE(double k);
void SHOWPOINTER(double flag);
// Sets the kept mouse position; the system pointer does not move.
void MOVEMOUSETO(double x, double y);

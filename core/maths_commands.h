#pragma once
// The maths commands: a random integer from the engine's generator, and
// thin wrappers over the C library that work in degrees and guard a few
// domains. BASIC numbers in and out.

// A whole number from 0 to n drawn from the generator; 0 without drawing
// when n <= 0.
double RANDOMINT(double n);

double SINDEG(double degrees);
double COSDEG(double degrees);
double TANDEG(double degrees);
double ATANDEG(double y, double x);  // -180..180
double ASINDEG(double v);            // 90 from v >= 1, -90 from v <= -1
double ACOSDEG(double v);            // 0 from v >= 1, 180 from v <= -1
double POWER(double base, double exponent);
double INTREMAINDER(double a, double b);   // on 32-bit integers; sign of a
double REALREMAINDER(double a, double b);  // fmod; 0 for b = 0
double SQUAREROOT(double v);
double ABSOLUTE(double v);

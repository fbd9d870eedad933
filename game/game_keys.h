#pragma once
// The keys of the game, as the engine's key codes (keyboard scan codes).

// Screens and pause.
inline constexpr double kKeyTab = 15;
inline constexpr double kKeyLeftShift = 42;
inline constexpr double kKeyRightShift = 54;
inline constexpr double kKeyEnter = 28;
inline constexpr double kKeyLeftControl = 29;
inline constexpr double kKeyPageUp = 201;
inline constexpr double kKeyPageDown = 209;

// Fighter 1.
inline constexpr double kKeyLeft = 203;
inline constexpr double kKeyRight = 205;
inline constexpr double kKeyUp = 200;
inline constexpr double kKeyDown = 208;
inline constexpr double kKeyW = 17;  // jump
inline constexpr double kKeyA = 30;  // punch
inline constexpr double kKeyS = 31;  // kick
inline constexpr double kKeyD = 32;  // block
inline constexpr double kKeyF = 33;  // only starts a fight

// Fighter 2, on the keypad.
inline constexpr double kKeypad4 = 75;  // left
inline constexpr double kKeypad6 = 77;  // right
inline constexpr double kKeypad8 = 72;  // up
inline constexpr double kKeypad2 = 80;  // down
inline constexpr double kKeypad1 = 79;  // punch
inline constexpr double kKeypad3 = 81;  // kick
inline constexpr double kKeypad7 = 71;  // knocks fighter 2 down
inline constexpr double kKeypad9 = 73;  // knocks fighter 2 back

// 1 while the key is held.
bool KeyHeld(double code);

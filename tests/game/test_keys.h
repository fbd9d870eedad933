/*
 * Gives the tests named key codes, so they hold keys::kTab rather than a bare number.
 */
#pragma once
// The key codes the tests press, written out as the game's controls list
// them.

#include <cstdint>

namespace keys {
// inline constexpr gives a single definition shared by every file that includes this header.
inline constexpr int32_t kTab = 15;
inline constexpr int32_t kLeftShift = 42;
inline constexpr int32_t kRightShift = 54;
inline constexpr int32_t kEnter = 28;
inline constexpr int32_t kLeftControl = 29;
// The volume test holds these two to step the music level up and down.
inline constexpr int32_t kPageUp = 201;
inline constexpr int32_t kPageDown = 209;
inline constexpr int32_t kLeft = 203;
inline constexpr int32_t kRight = 205;
inline constexpr int32_t kUp = 200;
inline constexpr int32_t kDown = 208;
inline constexpr int32_t kW = 17;
inline constexpr int32_t kA = 30;
inline constexpr int32_t kS = 31;
inline constexpr int32_t kD = 32;
inline constexpr int32_t kF = 33;
inline constexpr int32_t kPad1 = 79;
inline constexpr int32_t kPad2 = 80;
inline constexpr int32_t kPad3 = 81;
inline constexpr int32_t kPad4 = 75;
inline constexpr int32_t kPad6 = 77;
inline constexpr int32_t kPad7 = 71;
inline constexpr int32_t kPad8 = 72;
inline constexpr int32_t kPad9 = 73;
}  // namespace keys

#pragma once
// The engine names keys by these scan codes everywhere (the classic PC
// keyboard set: 1 Escape, 28 Return, 57 Space, 200 Up ...).

#include <cstdint>

inline constexpr int32_t kScanEscape = 1;
inline constexpr int32_t kScanBackspace = 14;
inline constexpr int32_t kScanTab = 15;
inline constexpr int32_t kScanReturn = 28;
inline constexpr int32_t kScanLeftControl = 29;
inline constexpr int32_t kScanLeftShift = 42;
inline constexpr int32_t kScanRightShift = 54;
inline constexpr int32_t kScanLeftAlt = 56;
inline constexpr int32_t kScanSpace = 57;
inline constexpr int32_t kScanCapsLock = 58;
inline constexpr int32_t kScanF1 = 59;
inline constexpr int32_t kScanF4 = 62;
inline constexpr int32_t kScanNumLock = 69;
inline constexpr int32_t kScanKeypad7 = 71;
inline constexpr int32_t kScanKeypad8 = 72;
inline constexpr int32_t kScanKeypad9 = 73;
inline constexpr int32_t kScanKeypad4 = 75;
inline constexpr int32_t kScanKeypad5 = 76;
inline constexpr int32_t kScanKeypad6 = 77;
inline constexpr int32_t kScanKeypad1 = 79;
inline constexpr int32_t kScanKeypad2 = 80;
inline constexpr int32_t kScanKeypad3 = 81;
inline constexpr int32_t kScanKeypad0 = 82;
inline constexpr int32_t kScanKeypadPeriod = 83;
inline constexpr int32_t kScanKeypadEnter = 156;
inline constexpr int32_t kScanRightAlt = 184;
inline constexpr int32_t kScanUp = 200;
inline constexpr int32_t kScanPageUp = 201;
inline constexpr int32_t kScanLeft = 203;
inline constexpr int32_t kScanRight = 205;
inline constexpr int32_t kScanDown = 208;
inline constexpr int32_t kScanPageDown = 209;
inline constexpr int32_t kScanMenu = 221;

// A second code the frame command also takes for Escape.
inline constexpr int32_t kScanEscapeAlternative = 129;

inline constexpr int32_t kKeyHeld = 0x80;  // bit of a held key in the key state

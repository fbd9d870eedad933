#pragma once
// The numbers of the game's sprites, fonts and sound slots.

inline constexpr double kSplashSprite = 1000;
inline constexpr double kPauseSprite = 500;
inline constexpr double kDefendStrip = 501;
inline constexpr double kSelectionSprite = 502;
inline constexpr double kFirstStage = 200;
inline constexpr double kLastStage = 231;
inline constexpr double kShadowOfFighter1 = 2;
inline constexpr double kShadowOfFighter2 = 3;
inline constexpr double kFirstCharacter = 4;
inline constexpr double kLastCharacter = 19;
inline constexpr double kGameFont = 0;
inline constexpr double kBackgroundSoundSlot = 1;
inline constexpr double kHitSoundSlot = 100;

// Frames of the character strips and of the defend strip.
inline constexpr double kFrameSize = 48;

// The transparent colour of every sprite after the splash (0x00BBGGRR).
inline constexpr double kGameKeyColour = 39968;

#pragma once
// GameVariables: every value the game keeps, in one record. Each is a BASIC
// number (a double, zero at program start); flags hold 1.0 or 0.0 and are
// tested by exact comparison with 1 or 0.

// Screens of the game (values of screenState).
inline constexpr double StateLoading = 0;
inline constexpr double StateSelect = 1;
inline constexpr double StateFight = 2;

struct FighterRecord {
  double x = 0;            // frame position, kept within 0..272 while walking
  double y = 0;            // larger is nearer the viewer; 0..192 and the floor band
  double facing = 0;       // -1 left, +1 right
  double character = 0;    // sprite number of the character's strip, 4..19
  double baseFrame = 0;    // first frame of the current animation
  double frameOffset = 0;  // added to baseFrame for the frame drawn
  double animTimer = 0;    // passes of the current animation
  double blockTimer = 0;   // passes of fighter 2's block
  double ready = 0;        // may walk and start an attack; hits count only then
  double punching = 0;
  double kicking = 0;
  double blocking = 0;
  double knockedBack = 0;
  double knockedDown = 0;
  double downTimer = 0;    // passes knocked down, up to 200
  double hits = 0;         // hits taken since the last knock-down
  double jumping = 0;      // fighter 1 only
  double jumpBase = 0;     // y at the jump's start; 0 outside a jump
  double jumpAngle = 0;    // phase of the jump in degrees, 0..180
  double jumpPrimed = 0;   // 10 after the first jump of the run
};

struct GameVariables {
  double screenState = 0;
  double fightPaused = 0;
  double quit = 0;
  double assetsLoaded = 0;
  double stage = 0;   // sprite of the stage, 200..231
  double volume = 0;  // effect volume, also sent as the music level
  double aiReaction = 0;  // the computer opponent's last roll, 0..30
  double hitSoundChannel = 0;
  double tabLatch = 0;
  double tabRepeat = 0;
  double leftShiftLatch = 0;
  double leftShiftRepeat = 0;
  double rightShiftLatch = 0;
  double rightShiftRepeat = 0;
  double enterLatch = 0;
  double enterRepeat = 0;
  double volumeUpLatch = 0;
  double volumeUpRepeat = 0;
  double volumeDownLatch = 0;
  double volumeDownRepeat = 0;
  FighterRecord fighter1;  // steered from the keyboard
  FighterRecord fighter2;  // steered by the computer and the keypad
};

extern GameVariables gameVariables;

#pragma once
// The dumps of the fidelity comparison: a frame as 320 x 240 RGB565 pixels,
// rows from the top, in NAME.rgb565; how the game drew its fighters beside
// it in NAME.fighters.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kDumpWidth = 320;
inline constexpr int32_t kDumpHeight = 240;
// Left in the desktop's folder when it had no OpenGL context to draw with.
inline constexpr const char* kNoOpenGlMarker = "no-opengl";

uint16_t ToRgb565(uint8_t r, uint8_t g, uint8_t b);
bool WriteDump(const std::string& folder, const std::string& name, const uint16_t* pixels);
// Empty when the dump is missing or of the wrong size.
std::vector<uint16_t> ReadDump(const std::string& folder, const std::string& name);
// A fight frame as the game drew it: the stage sprite, whether fighter 1 is
// drawn on top, and for each fighter its frame's position, character
// sprite, frame, blocking flag and the y its shadow hangs from.
struct FighterDrawing {
  double x, y, character, frame, blocking, shadowY;
};
struct FightDrawing {
  double stage;
  double fighter1OnTop;
  FighterDrawing fighters[2];
};
inline constexpr int32_t kFightDrawingValues = 14;

// False when missing or short.
bool ReadFighters(const std::string& folder, const std::string& name, FightDrawing& drawing);

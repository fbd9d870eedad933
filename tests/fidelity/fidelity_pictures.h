#pragma once
// The pictures both programs draw for the fidelity comparison, and their
// dumps: 320 x 240 RGB565 pixels, rows from the top, in a file of their own
// named after the picture. Each program draws them in its own process:
//   game  - the game from its main routine: the first selection frame, then
//           the first fight frames after D (which both programs have) starts
//           the fight;
//   table - the engine alone: one frame for each case of the drawing table,
//           made with the 2D commands on the same media.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fidelity/dump_files.h"

// Game frames by the number the frame pass presents them (1 is the splash).
inline constexpr int32_t kSelectionFrame = 2;
// D is held from the selection frame to the next one.
inline constexpr int32_t kFightKeyFrame = 2;
inline constexpr int32_t kFightFramesDumped = 3;

// The game frame's dump name, or "" for a frame that is not dumped.
// fightFrame: how many fight frames came before this one (0 in the
// selection).
std::string GameDumpName(int32_t frame, bool inFight, int32_t fightFrame);

// How the game drew its fighters in the frame (see FightDrawing), beside
// the frame's dump; both programs write it.
bool WriteFighters(const std::string& folder, const std::string& name);

struct DrawingCase {
  const char* name;
  void (*draw)();
};
// Loads what the table draws (sprites 1000 up, the game's key, font 1),
// and writes to oddPicture and loads a picture the game's media never hold
// (their own test keeps such pixels out): a half-transparent block, and an
// opaque block in the key's RGB565 form. False when a file is missing.
bool LoadDrawingMedia(const std::string& oddPicture);
const std::vector<DrawingCase>& DrawingTable();


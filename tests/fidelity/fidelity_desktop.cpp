// The desktop program's side of the fidelity comparison: the game on the
// offscreen test platform, its frames dumped as RGB565.
//   fidelity_desktop game|table OUTPUT_FOLDER
// Exit status 77 when this machine has no offscreen OpenGL context.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "game/game_variables.h"
#include "tests/fidelity/fidelity_pictures.h"
#include "tests/game/support/scripted_game.h"

namespace {

constexpr int32_t kKeyD = 32;
// If the fight has not filled its dumps by this frame, the run ends anyway and fails.
constexpr int32_t kGiveUpFrame = 300;

bool Dump(const std::string& folder, const std::string& name, const Screenshot& shot) {
  // Any other size is refused rather than cropped; the shot's RGBA bytes are read four per pixel,
  // and alpha is dropped.
  if (shot.width != kDumpWidth || shot.height != kDumpHeight) return false;
  std::vector<uint16_t> pixels(size_t{kDumpWidth} * kDumpHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = ToRgb565(shot.rgba[4 * i], shot.rgba[4 * i + 1], shot.rgba[4 * i + 2]);
  }
  return WriteDump(folder, name, pixels.data());
}

int RunGame(ScriptedGame& game, const std::string& folder) {
  int32_t fightFrames = 0;
  bool written = true;
  game.RunGame([&](const GameFrame& frame) {
    // Frame 0 is neither dumped nor counted.
    if (frame.number == 0) return;
    const bool inFight = gameVariables.screenState == StateFight;
    // The name is taken before fightFrames grows, so the first fight frame is named with 0 before
    // it and becomes fight-1.
    const std::string name = GameDumpName(frame.number, inFight, fightFrames);
    if (inFight) ++fightFrames;
    if (!name.empty()) {
      // Dump runs before the earlier result is consulted, so a failed write does not stop later
      // frames from being written; the fighters are written only when the frame's dump succeeded.
      written = Dump(folder, name, frame.Capture()) && WriteFighters(folder, name) && written;
    }
    // D is pressed for a single step: held at kFightKeyFrame and released on the frame after it.
    if (frame.number == kFightKeyFrame) frame.Hold({kKeyD});
    if (frame.number == kFightKeyFrame + 1) frame.Hold({});
    if (fightFrames >= kFightFramesDumped || frame.number >= kGiveUpFrame) frame.EndGame();
  });
  if (fightFrames < kFightFramesDumped) std::fprintf(stderr, "the fight never started\n");
  // Success needs every write to have succeeded and all kFightFramesDumped fight frames to have
  // been dumped.
  return written && fightFrames >= kFightFramesDumped ? 0 : 1;
}

int RunTable(ScriptedGame& game, const std::string& folder) {
  if (!LoadDrawingMedia(folder + "/odd.png")) {
    std::fprintf(stderr, "the table's media are missing\n");
    return 1;
  }
  std::string name;
  bool written = true;
  game.script = [&](const GameFrame& frame) {
    // While name is still empty, nothing is written; each case sets its name before it draws.
    if (!name.empty()) written = Dump(folder, name, frame.Capture()) && written;
  };
  for (const DrawingCase& c : DrawingTable()) {
    name = c.name;
    c.draw();
    SHOWFRAME();
  }
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fidelity_desktop game|table OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  // The media are loaded by relative paths such as chars/1.png, so they resolve against this
  // folder.
  if (chdir(QUORRAL_MEDIA_DIR) != 0) return 1;
  const std::string marker = folder + "/" + kNoOpenGlMarker;
  ScriptedGame game;
  if (!game.Ready()) {
    std::fprintf(stderr, "no offscreen OpenGL context on this machine\n");
    // The marker is an empty file; the comparison test fails on seeing it instead of reading dumps
    // that were never drawn.
    std::fclose(std::fopen(marker.c_str(), "w"));
    return 77;
  }
  // A marker left by an earlier run without a context would otherwise fail this run's comparison.
  std::remove(marker.c_str());
  game.mixSound = false;
  game.StartEngineForGame();
  // Any mode other than "game" runs the table.
  const int status = mode == "game" ? RunGame(game, folder) : RunTable(game, folder);
  game.ShutDown();
  return status;
}

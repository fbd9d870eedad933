#include "game/volume_keys.h"

#include "game/engine_commands.h"
#include "game/game_keys.h"
#include "game/game_variables.h"

namespace {

constexpr double kRepeatPasses = 10;
constexpr double kVolumeStep = 0.1;
// Steps go on while below these limits, so the volume ends at 1.2 at the
// top and -0.1 at the bottom; the effect commands hear only 0..1.
constexpr double kStepUpBelow = 1.1;
constexpr double kStepDownAbove = 0;

}  // namespace

// A counter is kept when its key is released and when a limit stops a step.
void HandleVolumeKeys() {
  GameVariables& g = gameVariables;
  if (KeyHeld(kKeyPageUp)) {
    if (g.volumeUpRepeat > kRepeatPasses && g.volume < kStepUpBelow) {
      g.volume += kVolumeStep;
      SETMUSICLEVEL(g.volume);
      g.volumeUpRepeat = 0;
    }
    g.volumeUpRepeat += 1;
  }
  if (KeyHeld(kKeyPageDown)) {
    if (g.volumeDownRepeat > kRepeatPasses && g.volume > kStepDownAbove) {
      g.volume -= kVolumeStep;
      SETMUSICLEVEL(g.volume);
      g.volumeDownRepeat = 0;
    }
    g.volumeDownRepeat += 1;
  }
}

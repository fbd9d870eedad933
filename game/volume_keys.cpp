#include "game/volume_keys.h"

#include "game/engine_commands.h"
#include "game/game_keys.h"
#include "game/game_variables.h"
#include "game/latched_key.h"

namespace {

constexpr double kVolumeStep = 0.1;
// Steps go on while below these limits, so the volume ends at 1.2 at the
// top and -0.1 at the bottom; the effect commands hear only 0..1.
constexpr double kStepUpBelow = 1.1;
constexpr double kStepDownAbove = 0;

void SetVolume(double volume) {
  gameVariables.volume = volume;
  SETMUSICLEVEL(volume);
}

}  // namespace

// Latched as the other stepping keys are: a tap is one step.
void HandleVolumeKeys() {
  GameVariables& g = gameVariables;
  if (StepLatchedKey(kKeyPageUp, g.volumeUpLatch, g.volumeUpRepeat) && g.volume < kStepUpBelow) {
    SetVolume(g.volume + kVolumeStep);
  }
  if (StepLatchedKey(kKeyPageDown, g.volumeDownLatch, g.volumeDownRepeat) &&
      g.volume > kStepDownAbove) {
    SetVolume(g.volume - kVolumeStep);
  }
}

#include "game/latched_key.h"

#include "game/game_keys.h"
#include "game/game_media.h"
#include "game/game_variables.h"

namespace {

constexpr double kRepeatPasses = 10;

// value + 1, back to first past last.
double NextInRange(double value, double first, double last) {
  value += 1;
  if (value > last) value = first;
  return value;
}

}  // namespace

bool StepLatchedKey(double key, double& latch, double& repeat) {
  if (KeyHeld(key)) latch = 1;
  if (latch != 1) return false;
  bool due = false;
  if (repeat > kRepeatPasses) {
    due = true;
    latch = 0;
    repeat = 0;
  }
  repeat += 1;
  return due;
}

void CycleStageOnTab() {
  GameVariables& g = gameVariables;
  if (StepLatchedKey(kKeyTab, g.tabLatch, g.tabRepeat)) {
    g.stage = NextInRange(g.stage, kFirstStage, kLastStage);
  }
}

void CycleCharactersOnShift() {
  GameVariables& g = gameVariables;
  if (StepLatchedKey(kKeyLeftShift, g.leftShiftLatch, g.leftShiftRepeat)) {
    g.fighter1.character = NextInRange(g.fighter1.character, kFirstCharacter, kLastCharacter);
  }
  if (StepLatchedKey(kKeyRightShift, g.rightShiftLatch, g.rightShiftRepeat)) {
    g.fighter2.character = NextInRange(g.fighter2.character, kFirstCharacter, kLastCharacter);
  }
}

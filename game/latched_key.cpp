#include "game/latched_key.h"

#include "game/game_keys.h"
#include "game/game_media.h"
#include "game/game_variables.h"

namespace {

constexpr double kRepeatPasses = 10;
// The latch: no press, a press waiting for its action (kept after a
// release, so a tap acts), or the key held through an action.
constexpr double kLatchIdle = 0;
constexpr double kLatchPressed = 1;
constexpr double kLatchRepeating = 2;

// value + 1, back to first past last.
double NextInRange(double value, double first, double last) {
  value += 1;
  if (value > last) value = first;
  return value;
}

}  // namespace

bool StepLatchedKey(double key, double& latch, double& repeat) {
  const bool held = KeyHeld(key);
  if (held && latch == kLatchIdle) latch = kLatchPressed;
  // A release ends the repeat; the next press counts as a later use.
  if (!held && latch == kLatchRepeating) {
    latch = kLatchIdle;
    repeat = 1;
  }
  if (latch == kLatchIdle) return false;
  bool due = false;
  if (repeat > kRepeatPasses) {
    due = true;
    latch = held ? kLatchRepeating : kLatchIdle;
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

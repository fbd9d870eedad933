#include "game/scene_drawing.h"

#include "game/engine_commands.h"
#include "game/fighter_animation.h"
#include "game/game_keys.h"
#include "game/game_media.h"
#include "game/game_variables.h"

namespace {

// A shadow lies this far right of and below its fighter's frame.
constexpr double kShadowDx = 10;
constexpr double kShadowDy = 35;

void DrawFighter(const FighterRecord& fighter, double shadowSprite, double shadowY) {
  const double frame = fighter.baseFrame + fighter.frameOffset;
  BLITSPRITE(shadowSprite, fighter.x + kShadowDx, shadowY + kShadowDy);
  BLITFRAME(fighter.character, frame, fighter.x, fighter.y);
  if (fighter.blocking == 1) BLITFRAME(kDefendStrip, frame, fighter.x, fighter.y);
}

// Fighter 1's shadow stays on the ground during a jump, except in the
// pause scene.
void DrawFighter1(bool shadowAtTakeOff) {
  const FighterRecord& fighter = gameVariables.fighter1;
  const bool atTakeOff = shadowAtTakeOff && fighter.jumping != 0;
  DrawFighter(fighter, kShadowOfFighter1, atTakeOff ? fighter.jumpBase : fighter.y);
}

void DrawFighter2() {
  const FighterRecord& fighter = gameVariables.fighter2;
  DrawFighter(fighter, kShadowOfFighter2, fighter.y);
}

void DrawBothFighters(bool fighter1OnTop, bool shadowAtTakeOff) {
  if (fighter1OnTop) {
    DrawFighter2();
    DrawFighter1(shadowAtTakeOff);
  } else {
    DrawFighter1(shadowAtTakeOff);
    DrawFighter2();
  }
}

bool AnyArrowHeld() {
  return KeyHeld(kKeyLeft) || KeyHeld(kKeyRight) || KeyHeld(kKeyUp) || KeyHeld(kKeyDown);
}

// Fighter 1 standing idle shows its animation's first frame; fighter 2
// keeps the offset it stopped on.
void ResetIdleFighter1() {
  FighterRecord& fighter = gameVariables.fighter1;
  if (!AnyArrowHeld() && !IsActing(fighter)) fighter.frameOffset = 0;
}

// Outside a jump jumpBase is 0, so at an equal non-zero y fighter 2 is on
// top here, while the pause scene puts fighter 1 on top.
bool Fighter1OnTopInFight() {
  const FighterRecord& one = gameVariables.fighter1;
  const FighterRecord& two = gameVariables.fighter2;
  return one.y > two.y || one.jumpBase > two.y || (one.y == two.y && two.y == one.jumpBase);
}

}  // namespace

void DrawFightScene() {
  BLITSPRITE(gameVariables.stage, 0, 0);
  ResetIdleFighter1();
  DrawBothFighters(Fighter1OnTopInFight(), true);
  SHOWFRAME();
}

void DrawPauseScene() {
  BLITSPRITE(gameVariables.stage, 0, 0);
  DrawBothFighters(gameVariables.fighter1.y >= gameVariables.fighter2.y, false);
  BLITSPRITE(kPauseSprite, 0, 0);
  SHOWFRAME();
}

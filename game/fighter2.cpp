#include "game/fighter2.h"

#include "core/maths_commands.h"
#include "game/engine_commands.h"
#include "game/fighter_animation.h"
#include "game/fighter_field.h"
#include "game/game_keys.h"
#include "game/game_media.h"
#include "game/game_variables.h"

namespace {

constexpr double kSpeedX = 0.7;
constexpr double kSpeedY = 0.3;
constexpr double kDeadZoneX = 20;
constexpr double kDeadZoneY = 10;
constexpr double kJumpDeadZoneY = 2;
constexpr double kLargestRoll = 30;
constexpr double kPunchRoll = 1;
constexpr double kKickRoll = 0;

// The keypad as a step: 6 wins over 4, 2 over 8.
void ReadKeypad(double* dx, double* dy) {
  if (KeyHeld(kKeypad4)) *dx = -1;
  if (KeyHeld(kKeypad6)) *dx = 1;
  if (KeyHeld(kKeypad8)) *dy = -1;
  if (KeyHeld(kKeypad2)) *dy = 1;
}

// Toward fighter 1; inside the dead zones the keypad's step stands.
void SteerTowardFighter1(FighterRecord& me, const FighterRecord& other, double* dx, double* dy) {
  if (other.x < me.x - kDeadZoneX) *dx = -1;
  if (me.x + kDeadZoneX < other.x) *dx = 1;
  if (other.x < me.x) me.facing = -1;
  if (me.x < other.x) me.facing = 1;
  if (other.y < me.y - kDeadZoneY) *dy = -1;
  if (me.y + kDeadZoneY < other.y) *dy = 1;
  // A jumping fighter 1 is followed by its take-off depth.
  if (other.jumping == 1) {
    if (other.jumpBase < me.y - kJumpDeadZoneY) *dy = -1;
    if (me.y + kJumpDeadZoneY < other.jumpBase) *dy = 1;
  }
}

// The field limits come before the move, so the step can pass them by
// one step until the next movement pass.
void Move(FighterRecord& me, double* dx, double* dy) {
  ReadKeypad(dx, dy);
  me.x = KeepWithin(me.x, 0, kFieldRight);
  me.y = KeepWithin(me.y, 0, kFieldBottom);
  if (KeyHeld(kKeypad4)) me.facing = -1;
  if (KeyHeld(kKeypad6)) me.facing = 1;
  SteerTowardFighter1(me, gameVariables.fighter1, dx, dy);
  me.x += *dx * kSpeedX;
  me.y += *dy * kSpeedY;
}

bool ShadowsOverlap() {
  const FighterRecord& one = gameVariables.fighter1;
  const FighterRecord& two = gameVariables.fighter2;
  return SPRITESCOLLIDE(kShadowOfFighter1, one.x, one.y, kShadowOfFighter2, two.x, two.y) != 0;
}

// A block once decided lasts until a later attack of fighter 1 meets a
// roll of 0 or 1: nothing else releases it.
void DecideAttackAndBlock(FighterRecord& me, const FighterRecord& other) {
  if (other.ready == 1) {
    gameVariables.aiReaction = RANDOMINT(kLargestRoll);
    if (gameVariables.aiReaction == kPunchRoll) me.punching = 1;
    if (gameVariables.aiReaction == kKickRoll) me.kicking = 1;
  }
  if (other.punching == 1 || other.kicking == 1) {
    if (gameVariables.aiReaction > kPunchRoll) {
      me.blocking = 1;
      me.ready = 0;
    } else {
      me.blocking = 0;
      me.ready = 1;
    }
  }
}

void UseKeypadActions(FighterRecord& me) {
  if (KeyHeld(kKeypad7)) me.knockedDown = 1;
  if (KeyHeld(kKeypad9)) me.knockedBack = 1;
  if (KeyHeld(kKeypad1) && me.ready == 1 && me.kicking == 0 && me.knockedBack == 0 &&
      me.knockedDown == 0) {
    me.punching = 1;
    me.ready = 0;
  }
  if (KeyHeld(kKeypad3) && me.ready == 1 && me.punching == 0 && me.knockedBack == 0 &&
      me.knockedDown == 0) {
    me.kicking = 1;
    me.ready = 0;
  }
}

}  // namespace

void UpdateFighter2() {
  FighterRecord& me = gameVariables.fighter2;
  double dx = 0;
  double dy = 0;
  const double facing = me.facing;
  if (me.ready == 1 && !IsActing(me)) Move(me, &dx, &dy);
  if (!IsActing(me) && ShadowsOverlap()) DecideAttackAndBlock(me, gameVariables.fighter1);
  // Turned on the spot, as when fighter 1 walks past inside the dead zone.
  if (me.facing != facing) FaceWalkFrames(me);
  StepWalkFrames(me, dx, dy);
  if (me.punching == 1 && me.kicking == 0) AnimateFighter2Punch();
  if (me.kicking == 1 && me.punching == 0) AnimateFighter2Kick();
  // A knock-back or knock-down runs its course whatever the block was.
  if (me.blocking == 1 && me.punching == 0 && me.kicking == 0 && me.knockedBack == 0 &&
      me.knockedDown == 0) {
    AnimateFighter2Block();
  }
  if (me.knockedBack == 1) {
    if (me.knockedDown == 1) me.downTimer = 200;
    me.kicking = 0;
    me.punching = 0;
    me.ready = 0;
    AnimateFighter2KnockBack();
  }
  if (me.knockedDown == 1 && me.knockedBack == 0) {
    me.kicking = 0;
    me.punching = 0;
    AnimateFighter2KnockDown();
  }
  UseKeypadActions(me);
}

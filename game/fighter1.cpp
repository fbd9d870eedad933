/*
 * Drives fighter 1 from the keyboard, one pass at a time, through gameVariables.fighter1 alone.
 * HandleFighter1Actions turns W, A, S and D into the jump, punch, kick and block flags;
 * UpdateFighter1 walks by the arrows only while the fighter is ready and not acting, then runs the
 * animations those flags select. LandFighter1 ends a jump on its take-off depth.
 */
#include "game/fighter1.h"

#include "core/maths_commands.h"
#include "game/fighter_animation.h"
#include "game/fighter_field.h"
#include "game/game_keys.h"
#include "game/game_variables.h"

namespace {

// y is jumpBase - 50 * sin(angle), with the angle 3 degrees further each pass: 50 above jumpBase
// at 90, back on it at 180, which ends the jump.
constexpr double kJumpHeight = 50;
constexpr double kJumpAngleStep = 3;
constexpr double kJumpLastAngle = 180;
constexpr double kJumpPrimedValue = 10;
constexpr double kWalkSpeedX = 1.0;
constexpr double kWalkSpeedY = 0.5;

bool Knocked(const FighterRecord& fighter) {
  return fighter.knockedBack != 0 || fighter.knockedDown != 0;
}

// The arrows as a step: right wins over left, down over up.
void ReadArrows(double* dx, double* dy) {
  *dx = 0;
  *dy = 0;
  if (KeyHeld(kKeyLeft)) *dx = -1;
  if (KeyHeld(kKeyRight)) *dx = 1;
  if (KeyHeld(kKeyUp)) *dy = -1;
  if (KeyHeld(kKeyDown)) *dy = 1;
}

void FaceByArrows(FighterRecord& fighter) {
  if (KeyHeld(kKeyLeft)) fighter.facing = -1;
  if (KeyHeld(kKeyRight)) fighter.facing = 1;
}

void EndJump(FighterRecord& fighter) {
  fighter.jumpAngle = 0;
  fighter.jumping = 0;
  fighter.jumpBase = 0;
}

}  // namespace

void JumpFighter1() {
  FighterRecord& fighter = gameVariables.fighter1;
  if (fighter.jumping == 1) fighter.y = fighter.jumpBase - kJumpHeight * SINDEG(fighter.jumpAngle);
  // Starting leaves y where it is this pass, since the arc line ran while jumping was still 0; the
  // step below then moves the angle on by 3.
  if (KeyHeld(kKeyW) && fighter.jumping == 0) {
    fighter.jumping = 1;
    fighter.jumpBase = fighter.y;
    // Only the first jump of the run starts from angle 0.
    if (fighter.jumpPrimed < 1) {
      fighter.jumpAngle = 0;
      fighter.jumpPrimed = kJumpPrimedValue;
    }
  }
  if (fighter.jumping != 0) {
    if (fighter.jumpAngle + kJumpAngleStep > kJumpLastAngle) {
      EndJump(fighter);
    } else {
      fighter.jumpAngle += kJumpAngleStep;
    }
  }
}

void LandFighter1() {
  FighterRecord& fighter = gameVariables.fighter1;
  if (fighter.jumping == 0) return;
  fighter.y = fighter.jumpBase;
  EndJump(fighter);
}

void HandleFighter1Actions() {
  FighterRecord& fighter = gameVariables.fighter1;
  // A knock ends a jump on the spot, where the arc had it.
  if (fighter.jumping == 1 && !Knocked(fighter)) {
    JumpFighter1();
  } else {
    // The cut keeps jumpAngle; with jumpPrimed already set, the next W jump resumes the arc from
    // that angle.
    fighter.jumping = 0;
  }
  // Holding W chains jumps: a jump that ended in the call above starts again in this same pass,
  // from its landing depth.
  if (KeyHeld(kKeyW) && !Knocked(fighter) && fighter.jumping == 0) JumpFighter1();
  // A wins when A and S are held together: the punch sets ready to 0, which the kick check below
  // needs at 1.
  if (KeyHeld(kKeyA) && fighter.ready == 1 && fighter.kicking == 0 && !Knocked(fighter)) {
    fighter.punching = 1;
    fighter.ready = 0;
  }
  if (KeyHeld(kKeyS) && fighter.ready == 1 && fighter.punching == 0 && !Knocked(fighter)) {
    fighter.kicking = 1;
    fighter.ready = 0;
  }
  if (KeyHeld(kKeyD)) {
    if (!Knocked(fighter)) {
      fighter.frameOffset = 0;
      fighter.ready = 0;
      fighter.blocking = 1;
    }
  } else {
    // Also during attacks and knocks; the knock steps take it back.
    fighter.ready = 1;
    fighter.blocking = 0;
  }
}

void UpdateFighter1() {
  FighterRecord& fighter = gameVariables.fighter1;
  double dx = 0;
  double dy = 0;
  // Blocking (ready 0) or acting stops the walk; dx and dy then stay 0 and StepWalkFrames leaves
  // the frames alone.
  if (fighter.ready == 1 && !IsActing(fighter)) {
    ReadArrows(&dx, &dy);
    fighter.x = KeepWithin(fighter.x + dx * kWalkSpeedX, 0, kFieldRight);
    fighter.y = KeepWithin(fighter.y + dy * kWalkSpeedY, 0, kFieldBottom);
    FaceByArrows(fighter);
  }
  StepWalkFrames(fighter, dx, dy);
  if (fighter.punching == 1 && fighter.kicking == 0) AnimateFighter1Punch();
  if (fighter.kicking == 1 && fighter.punching == 0) AnimateFighter1Kick();
  if (fighter.blocking == 1 && fighter.punching == 0 && fighter.kicking == 0 &&
      fighter.knockedBack == 0 && fighter.knockedDown == 0) {
    AnimateFighter1Block();
  }
  if (fighter.knockedBack == 1) {
    // A knock-back during a knock-down ends the knock-down at its next step.
    if (fighter.knockedDown == 1) fighter.downTimer = 200;
    fighter.kicking = 0;
    fighter.punching = 0;
    fighter.ready = 0;
    AnimateFighter1KnockBack();
  }
  if (fighter.knockedDown == 1 && fighter.knockedBack == 0) {
    fighter.kicking = 0;
    fighter.punching = 0;
    AnimateFighter1KnockDown();
  }
}

#include "game/fighter_animation.h"

#include <algorithm>

#include "game/fighter_field.h"

namespace {

constexpr AnimationFrames kPunch{5, 3, 3, 50, -2};
constexpr AnimationFrames kKick{5, 9, 2, 56, -2};
constexpr AnimationFrames kBlock{5, 6, 3, 58, -2};
constexpr AnimationFrames kHeldBlock{5, 6, 0, 58, 0};
constexpr AnimationFrames kKnockBack{5, 12, 5, 65, -4};
constexpr AnimationFrames kKnockDown{10, 24, 2, 77, -2};

constexpr double kLeftWalk = 36;
constexpr double kRightWalk = 42;
constexpr double kWalkDelay = 10;
constexpr double kLastWalkOffset = 2;
constexpr double kKnockBackStep = 0.5;
// A knock-back pushes a fighter at most this far outside the field.
constexpr double kKnockBackMargin = 3;
constexpr double kDownPasses = 200;

// An animation that takes over from another's frames starts on its own
// first frame and shows it for its whole delay.
void StartOnFirstFrame(FighterRecord& fighter, double& timer) {
  fighter.frameOffset = 0;
  timer = 0;
}

// baseFrame := base, starting the animation when it was on other frames.
void EnterFrames(FighterRecord& fighter, double& timer, double base) {
  if (fighter.baseFrame != base) StartOnFirstFrame(fighter, timer);
  fighter.baseFrame = base;
}

// The frame a fighter stands on after an animation, by facing.
void StandOn(FighterRecord& fighter, double left, double right) {
  if (fighter.facing == -1) fighter.baseFrame = left;
  if (fighter.facing == 1) fighter.baseFrame = right;
}

void AnimatePunch(FighterRecord& fighter) {
  if (StepAnimation(fighter, fighter.animTimer, kPunch) != AnimationStep::kEnded) return;
  fighter.punching = 0;
  fighter.ready = 1;
  fighter.frameOffset = 0;
  StandOn(fighter, 38, 44);
}

// The fighter stays on the kick's first frame.
void AnimateKick(FighterRecord& fighter) {
  if (StepAnimation(fighter, fighter.animTimer, kKick) != AnimationStep::kEnded) return;
  fighter.kicking = 0;
  fighter.ready = 1;
  fighter.frameOffset = 0;
}

void AnimateWrapping(FighterRecord& fighter, double& timer, const AnimationFrames& frames) {
  if (StepAnimation(fighter, timer, frames) == AnimationStep::kEnded) fighter.frameOffset = 0;
}

// Every advance, the ending one too, moves the fighter half a pixel away
// from where it faces, but never more than 3 pixels outside the field:
// knock-backs that follow each other leave it no walking pass between.
void AnimateKnockBack(FighterRecord& fighter) {
  const AnimationStep step = StepAnimation(fighter, fighter.animTimer, kKnockBack);
  if (step == AnimationStep::kHeld) return;
  if (fighter.facing == -1) {
    fighter.x = std::min(fighter.x + kKnockBackStep, kFieldRight + kKnockBackMargin);
  }
  if (fighter.facing == 1) fighter.x = std::max(fighter.x - kKnockBackStep, -kKnockBackMargin);
  if (step != AnimationStep::kEnded) return;
  fighter.knockedBack = 0;
  fighter.ready = 1;
  fighter.frameOffset = 0;
  StandOn(fighter, 17, 60);
}

// A wrap lets the fighter count as ready for this pass only.
void StepKnockDownFrames(FighterRecord& fighter) {
  fighter.ready = 0;
  if (StepAnimation(fighter, fighter.animTimer, kKnockDown) != AnimationStep::kEnded) return;
  fighter.frameOffset = 0;
  fighter.ready = 1;
}

void EndKnockDown(FighterRecord& fighter) {
  fighter.knockedDown = 0;
  fighter.downTimer = 0;
  fighter.ready = 1;
  fighter.frameOffset = 0;
  fighter.hits = 0;
  StandOn(fighter, 38, 44);
}

}  // namespace

AnimationStep StepAnimation(FighterRecord& fighter, double& timer, const AnimationFrames& frames) {
  AnimationStep step = AnimationStep::kHeld;
  if (fighter.facing == -1) {
    EnterFrames(fighter, timer, frames.leftBase);
    if (timer > frames.delay) {
      if (fighter.frameOffset + 1 > frames.lastLeftOffset) {
        step = AnimationStep::kEnded;
      } else {
        fighter.frameOffset += 1;
        step = AnimationStep::kAdvanced;
      }
      timer = 0;
    }
  } else if (fighter.facing == 1) {
    EnterFrames(fighter, timer, frames.rightBase);
    if (timer > frames.delay) {
      if (fighter.frameOffset - 1 < frames.lastRightOffset) {
        step = AnimationStep::kEnded;
      } else {
        fighter.frameOffset -= 1;
        step = AnimationStep::kAdvanced;
      }
      timer = 0;
    }
  }
  timer += 1;
  return step;
}

// Both walk bases are the one walk: a turn mid-walk keeps its frame.
void FaceWalkFrames(FighterRecord& fighter) {
  if (fighter.baseFrame != kLeftWalk && fighter.baseFrame != kRightWalk) {
    StartOnFirstFrame(fighter, fighter.animTimer);
  }
  if (fighter.facing == -1) fighter.baseFrame = kLeftWalk;
  if (fighter.facing == 1) fighter.baseFrame = kRightWalk;
}

void StepWalkFrames(FighterRecord& fighter, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  FaceWalkFrames(fighter);
  if (fighter.animTimer > kWalkDelay) {
    fighter.frameOffset += 1;
    if (fighter.frameOffset > kLastWalkOffset) fighter.frameOffset = 0;
    fighter.animTimer = 0;
  }
  fighter.animTimer += 1;
}

void AnimateFighter1Punch() { AnimatePunch(gameVariables.fighter1); }
void AnimateFighter1Kick() { AnimateKick(gameVariables.fighter1); }
void AnimateFighter1Block() {
  FighterRecord& fighter = gameVariables.fighter1;
  AnimateWrapping(fighter, fighter.animTimer, kBlock);
}
void AnimateFighter1KnockBack() { AnimateKnockBack(gameVariables.fighter1); }

// The knock-down ends in the pass its timer would pass 200: 201 passes.
void AnimateFighter1KnockDown() {
  FighterRecord& fighter = gameVariables.fighter1;
  StepKnockDownFrames(fighter);
  if (fighter.downTimer + 1 > kDownPasses) {
    EndKnockDown(fighter);
  } else {
    fighter.downTimer += 1;
  }
}

void AnimateFighter2Punch() { AnimatePunch(gameVariables.fighter2); }
void AnimateFighter2Kick() { AnimateKick(gameVariables.fighter2); }
void AnimateFighter2Block() {
  FighterRecord& fighter = gameVariables.fighter2;
  AnimateWrapping(fighter, fighter.blockTimer, kHeldBlock);
}
void AnimateFighter2KnockBack() { AnimateKnockBack(gameVariables.fighter2); }

// Fighter 2 counts the pass first, then ends once the count is above 200.
void AnimateFighter2KnockDown() {
  FighterRecord& fighter = gameVariables.fighter2;
  fighter.downTimer += 1;
  StepKnockDownFrames(fighter);
  if (fighter.downTimer > kDownPasses) EndKnockDown(fighter);
}

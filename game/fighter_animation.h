#pragma once
// The frame animations both fighters share: one step family with a delay,
// a base frame and a last offset per facing. Facing left the offsets count
// up from the base frame, facing right they count down.

#include "game/game_variables.h"

struct AnimationFrames {
  double delay;       // the step advances once the timer is above this
  double leftBase;
  double lastLeftOffset;
  double rightBase;
  double lastRightOffset;
};

// True while the fighter punches, kicks or is knocked back or down.
inline bool IsActing(const FighterRecord& fighter) {
  return fighter.punching != 0 || fighter.kicking != 0 || fighter.knockedBack != 0 ||
         fighter.knockedDown != 0;
}

enum class AnimationStep { kHeld, kAdvanced, kEnded };

// One pass of an animation, counted in timer (animTimer, or fighter 2's
// blockTimer). A fighter on another animation's frames starts on this
// one's first (frameOffset and timer 0). kEnded: the next frame would pass
// the last one; the caller ends or wraps the animation.
AnimationStep StepAnimation(FighterRecord& fighter, double& timer, const AnimationFrames& frames);

// The walking frames for the way the fighter faces; from another
// animation's frames it starts on the walk's first.
void FaceWalkFrames(FighterRecord& fighter);

// The walking frames of a fighter that moved by dx, dy (not both 0), and
// the walk step.
void StepWalkFrames(FighterRecord& fighter, double dx, double dy);

// The steps of the family, for fighter 1 (counting in animTimer).
void AnimateFighter1Punch();
void AnimateFighter1Kick();
void AnimateFighter1Block();
void AnimateFighter1KnockBack();
void AnimateFighter1KnockDown();

// The same for fighter 2; its block counts in blockTimer and holds its
// first frame, and its knock-down counts downTimer before the frame step.
void AnimateFighter2Punch();
void AnimateFighter2Kick();
void AnimateFighter2Block();
void AnimateFighter2KnockBack();
void AnimateFighter2KnockDown();

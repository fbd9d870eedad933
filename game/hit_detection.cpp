#include "game/hit_detection.h"

#include "game/engine_commands.h"
#include "game/game_media.h"
#include "game/game_variables.h"

namespace {

constexpr double kHitsBeforeKnockDown = 10;

double FrameOf(const FighterRecord& fighter) { return fighter.baseFrame + fighter.frameOffset; }

// The two shadow shapes at one x and the two depths.
bool SameDepth() {
  return SPRITESCOLLIDE(kShadowOfFighter1, 0, gameVariables.fighter1.y, kShadowOfFighter2, 0,
                        gameVariables.fighter2.y) != 0;
}

bool FramesTouch() {
  const FighterRecord& one = gameVariables.fighter1;
  const FighterRecord& two = gameVariables.fighter2;
  return FRAMESCOLLIDE(two.character, FrameOf(two), two.x, two.y, one.character, FrameOf(one),
                       one.x, one.y) != 0;
}

// While the last hit sound plays, a new hit is silent.
void PlayHitSound() {
  GameVariables& g = gameVariables;
  if (EFFECTPLAYING(g.hitSoundChannel) == 0) {
    g.hitSoundChannel = PLAYEFFECT(kHitSoundSlot, 0, g.volume);
  }
}

// Only a ready victim counts the hit; one knocked back is not ready.
void Strike(FighterRecord& victim, const FighterRecord& attacker) {
  if (victim.blocking != 0 || victim.jumping != 0) return;
  if (attacker.punching != 1 && attacker.kicking != 1) return;
  victim.knockedBack = 1;
  if (victim.ready == 1) {
    PlayHitSound();
    victim.hits += 1;
  }
  if (victim.hits > kHitsBeforeKnockDown) {
    victim.knockedBack = 0;
    victim.knockedDown = 1;
  }
}

}  // namespace

void DetectHits() {
  if (!SameDepth() || !FramesTouch()) return;
  Strike(gameVariables.fighter1, gameVariables.fighter2);
  Strike(gameVariables.fighter2, gameVariables.fighter1);
}

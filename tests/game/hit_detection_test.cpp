#include "game/hit_detection.h"

#include "desktop/sound_commands.h"
#include "tests/game/logic_fixture.h"

namespace {

class HitTest : public GameLogicTest {
 protected:
  // Face to face at the opponent's stopping distance, both standing.
  void FaceToFace() {
    PlaceFighters(120, 100, 140, 100);
    one.facing = 1;
    one.baseFrame = 44;
    two.facing = -1;
    two.baseFrame = 38;
  }
  // Fighter 1's punch at full reach (frame 48), fighter 2's at frame 6.
  static void FullPunch(FighterRecord& f) {
    f.punching = 1;
    f.ready = 0;
    f.baseFrame = f.facing == 1 ? 50 : 3;
    f.frameOffset = f.facing == 1 ? -2 : 3;
  }
  static bool HitSoundPlaying() { return EFFECTPLAYING(100 * 256) == 1; }
};

TEST_F(HitTest, StandingFightersNeverTouch) {
  FaceToFace();
  DetectHits();
  one.punching = 1;  // an attack flag alone, on a standing frame
  DetectHits();
  EXPECT_EQ(two.knockedBack, 0);
  EXPECT_EQ(two.hits, 0);
}

TEST_F(HitTest, ALandedPunchKnocksBackCountsAndSounds) {
  FaceToFace();
  FullPunch(one);
  DetectHits();
  EXPECT_EQ(two.knockedBack, 1);
  EXPECT_EQ(two.hits, 1);
  EXPECT_EQ(gameVariables.hitSoundChannel, 100 * 256);  // slot 100, copy 0
  EXPECT_TRUE(HitSoundPlaying());
  EXPECT_EQ(one.knockedBack, 0);  // the attacker is not hit by its own reach
}

TEST_F(HitTest, DepthDecidesBeforeThePictures) {
  FaceToFace();
  two.y = 130;  // frames still overlap on screen, the shadows do not
  FullPunch(one);
  DetectHits();
  EXPECT_EQ(two.knockedBack, 0);
  two.y = 110;  // near enough in depth
  DetectHits();
  EXPECT_EQ(two.knockedBack, 1);
}

TEST_F(HitTest, BlockingAndJumpingVictimsTakeNothing) {
  FaceToFace();
  FullPunch(one);
  two.blocking = 1;
  DetectHits();
  EXPECT_EQ(two.knockedBack, 0);
  EXPECT_EQ(two.hits, 0);
  EXPECT_FALSE(HitSoundPlaying());

  FaceToFace();
  FullPunch(two);
  one.jumping = 1;
  DetectHits();
  EXPECT_EQ(one.knockedBack, 0);
  EXPECT_FALSE(HitSoundPlaying());
}

TEST_F(HitTest, OnlyAReadyVictimCountsAndTheEleventhHitKnocksDown) {
  FaceToFace();
  FullPunch(one);
  two.ready = 0;  // already knocked back: knocked back again, not counted
  DetectHits();
  EXPECT_EQ(two.knockedBack, 1);
  EXPECT_EQ(two.hits, 0);
  EXPECT_FALSE(HitSoundPlaying());

  two.ready = 1;
  two.knockedBack = 0;
  two.hits = 10;
  DetectHits();
  EXPECT_EQ(two.hits, 11);
  EXPECT_EQ(two.knockedBack, 0);
  EXPECT_EQ(two.knockedDown, 1);
}

TEST_F(HitTest, BothCanBeHitInOnePassAndASecondHitIsSilent) {
  FaceToFace();
  FullPunch(one);
  FullPunch(two);
  one.ready = 1;
  two.ready = 1;
  DetectHits();
  EXPECT_EQ(one.hits, 1);
  EXPECT_EQ(two.hits, 1);
  EXPECT_EQ(gameVariables.hitSoundChannel, 100 * 256);
  EXPECT_TRUE(HitSoundPlaying());  // the second hit found it playing
}

}  // namespace

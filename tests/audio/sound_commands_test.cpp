// The sound-effect commands over the engine's slot table.
#include "desktop/sound_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/audio/audio_buffer.h"
#include "tests/audio/sound_fixture.h"

namespace {

constexpr uint32_t kFrames = 441;  // 10 ms

class SoundCommandsTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    WriteConstant(constant_, kFrames, 16000);
    WaveShape shape;
    ramp_.Write(WaveBuilder::Build(shape, Ramp16(kFrames)));
  }

  TempFile constant_{"commands_constant"};
  TempFile ramp_{"commands_ramp"};
};

// A handle is the slot times 256 plus the copy, so the first copy of slot 1 is 256. With one copy
// loaded, a second play is refused with -1 while that copy still sounds, and it is free again once
// its last frame is pulled.
TEST_F(SoundCommandsTest, AOneCopySoundAnswersItsHandleThenMinusOneUntilItEnds) {
  LOADEFFECT(constant_.CPath(), 1, 1);
  EXPECT_EQ(PLAYEFFECT(1, 0, 0.7), 256);
  EXPECT_EQ(EFFECTPLAYING(256), 1);
  // Volume 0.7 is -30 dB, not 70% of the amplitude.
  const auto [left, right] = FirstFrame(kFrames - 1);
  // Volume v is taken as (v - 1) times 100 dB. Here 0.7 gives -30 dB, and 16000 × 10^(-30/20) ≈
  // 506.
  EXPECT_NEAR(left, 16000 * 0.0316228, 0.5);
  EXPECT_NEAR(right, 16000 * 0.0316228, 0.5);
  EXPECT_EQ(PLAYEFFECT(1, 0, 0.7), -1);
  EXPECT_EQ(EFFECTPLAYING(256), 1);  // one frame left
  output_.Pull(1);
  EXPECT_EQ(EFFECTPLAYING(256), 0);
  EXPECT_EQ(PLAYEFFECT(1, 0, 0.7), 256);
}

TEST_F(SoundCommandsTest, VolumeAndPanAreLimited) {
  LOADEFFECT(constant_.CPath(), 2, 1);
  // The same decibel rule covers pan: a positive pan p lowers the left side by p × 100 dB. Pan 0.5
  // leaves the left at 16000 × 0.00316228 ≈ 51. Pan 3 is clamped to 1, which silences the left,
  // and volume 0.9 gives -10 dB on the right, about 5060.
  const struct {
    double pan, volume, left, right;
  } cases[] = {
      {0, 1.5, 16000, 16000},       // above 1: full volume
      {0, 0, 0, 0},                 // 0 and below: -100 dB, silent
      {0, -3, 0, 0},
      {-7, 1, 16000, 0},            // beyond -1: all left
      {0.5, 1, 16000 * 0.00316228, 16000},
      {3, 0.9, 0, 16000 * 0.316228},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pan << " " << c.volume);
    // Every play answers 512 because FirstFrame(kFrames) pulls the whole sound, which frees the
    // slot's only copy before the next case.
    EXPECT_EQ(PLAYEFFECT(2, c.pan, c.volume), 512);
    const auto [left, right] = FirstFrame(kFrames);
    EXPECT_NEAR(left, c.left, 0.5);
    EXPECT_NEAR(right, c.right, 0.5);
  }
}

// Slot 500 is clamped to 127, so its two copies answer 127 × 256 = 32512 and 32513.
TEST_F(SoundCommandsTest, SlotsAbove127Are127) {
  LOADEFFECT(ramp_.CPath(), 500, 2);
  EXPECT_EQ(slots_[127].bufferCount, 2);
  EXPECT_EQ(PLAYEFFECT(300, 0, 1), 127 * 256);
  EXPECT_EQ(PLAYEFFECT(127, 0, 1), 127 * 256 + 1);
  EXPECT_EQ(EFFECTPLAYING(127 * 256 + 1), 1);
}

TEST_F(SoundCommandsTest, TheHandleNamesTheTruncatedSlot) {
  // Both numbers are truncated: slot 1.9 becomes 1 and copy count 2.7 becomes 2.
  LOADEFFECT(ramp_.CPath(), 1.9, 2.7);
  EXPECT_EQ(slots_[1].bufferCount, 2);
  EXPECT_EQ(PLAYEFFECT(1.5, 0, 1), 256);
  EXPECT_EQ(PLAYEFFECT(1.5, 0, 1), 257);
  EXPECT_EQ(EFFECTPLAYING(257), 1);
  EXPECT_EQ(EFFECTPLAYING(257.9), 1);
  EXPECT_EQ(PLAYEFFECT(300.5, 0, 1), -1);  // slot 127 holds nothing
}

TEST_F(SoundCommandsTest, HandleZeroIsCopyZeroOfSlotZero) {
  LOADEFFECT(ramp_.CPath(), 0, 1);
  // Handle 0 is valid. It answers 0 here only because nothing plays yet.
  EXPECT_EQ(EFFECTPLAYING(0), 0);
  EXPECT_EQ(PLAYEFFECT(0, 0, 1), 0);
  EXPECT_EQ(EFFECTPLAYING(0), 1);
  EXPECT_EQ(EFFECTPLAYING(0.99), 1);
}

TEST_F(SoundCommandsTest, SlotsAndHandlesOutsideTheTableAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LOADEFFECT(ramp_.CPath(), 0, 1);
  LOADEFFECT(ramp_.CPath(), -1, 1);
  LOADEFFECT(ramp_.CPath(), nan, 1);
  LOADEFFECT(ramp_.CPath(), 1e12, 1);  // beyond 32 bits: no slot at all
  // Only slot 0 was filled. The loads at -1, NaN and 1e12 touched no slot.
  for (int32_t i = 1; i < kSoundSlotCount; ++i) EXPECT_EQ(slots_[i].bufferCount, 0) << i;
  EXPECT_EQ(PLAYEFFECT(-1, 0, 1), -1);
  EXPECT_EQ(PLAYEFFECT(-0.5, 0, 1), 0);  // truncates to slot 0
  EXPECT_EQ(PLAYEFFECT(nan, 0, 1), -1);
  // None of these handles answers 1, while handle 0, which is playing, does.
  for (double handle : {-1.0, -0.5, -256.0, nan, 256.0 * 256, 1e12, 65535.0}) {
    EXPECT_EQ(EFFECTPLAYING(handle), 0) << handle;
  }
  EXPECT_EQ(EFFECTPLAYING(0), 1);
}

TEST_F(SoundCommandsTest, StopAllEffectsRewindsEverySound) {
  LOADEFFECT(ramp_.CPath(), 3, 2);
  LOADEFFECT(ramp_.CPath(), 127, 1);
  PLAYEFFECT(3, 0, 1);
  PLAYEFFECT(3, 0, 1);
  PLAYEFFECT(127, 0, 1);
  output_.Pull(100);
  STOPALLEFFECTS();
  EXPECT_EQ(EFFECTPLAYING(3 * 256), 0);
  EXPECT_EQ(EFFECTPLAYING(3 * 256 + 1), 0);
  EXPECT_EQ(EFFECTPLAYING(127 * 256), 0);
  // With every copy stopped, the mix is silent.
  EXPECT_EQ(FirstFrame(1).first, 0);
  EXPECT_EQ(PLAYEFFECT(127, 0, 1), 127 * 256);
  EXPECT_EQ(FirstFrame(1).first, 100);  // from its first frame
}

TEST_F(SoundCommandsTest, AFileThatCannotBeFoundEmptiesTheSlot) {
  // A load that fails clears a slot that held a sound before.
  LOADEFFECT(ramp_.CPath(), 4, 1);
  LOADEFFECT("sounds/none.wav", 4, 1);
  EXPECT_EQ(slots_[4].bufferCount, 0);
  EXPECT_EQ(PLAYEFFECT(4, 0, 1), -1);
}

// Without the fixture there is no slot table, and each command gives its refusal value.
TEST(SoundCommandsWithoutEngine, DoNothing) {
  ASSERT_EQ(engineSettings.soundSlots, nullptr);
  LOADEFFECT("x.wav", 1, 1);
  EXPECT_EQ(PLAYEFFECT(1, 0, 1), -1);
  EXPECT_EQ(EFFECTPLAYING(256), 0);
  STOPALLEFFECTS();
}

}  // namespace

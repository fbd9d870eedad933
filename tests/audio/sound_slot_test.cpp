// The sound slot model: copies, choosing a copy, stopping, freeing.
#include "desktop/sound_slot.h"

#include <gtest/gtest.h>

#include "desktop/audio/audio_buffer.h"
#include "desktop/audio/audio_device.h"
#include "tests/audio/sound_fixture.h"

namespace {

class SoundSlotTest : public SoundFixture {
 protected:
  // Each test's slot starts empty: the ramp file is 300 frames of 16-bit mono at 100, 200, 300 and
  // so on, so the first frame heard shows where a copy started.
  void SetUp() override {
    SoundFixture::SetUp();
    WaveShape shape;
    file_.Write(WaveBuilder::Build(shape, Ramp16(kFrames)));
  }

  // The play cursor of one copy, in bytes: a mono 16-bit copy that has played 100 frames reads
  // 200.
  static uint32_t PlayCursor(AudioBuffer* buffer) {
    uint32_t play = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), kAudioOk);
    return play;
  }

  static constexpr uint32_t kFrames = 300;
  TempFile file_{"slot_ramp"};
};

// Slot 5 is loaded again for each case, so each load also replaces the copies of the case before.
TEST_F(SoundSlotTest, CopiesAreClampedToOneToFour) {
  const struct {
    int32_t asked, made;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {4, 4}, {7, 4}, {INT32_MIN, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    SoundSlot& slot = slots_[5];
    ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), c.asked), 1);
    EXPECT_EQ(slot.bufferCount, c.made);
    // Only the first `made` entries of buffers hold a copy; the rest stay null.
    for (int32_t i = 0; i < kMaxSoundCopies; ++i) EXPECT_EQ(slot.buffers[i] != nullptr, i < c.made);
    EXPECT_EQ(slot.lastUsed, 0);
    EXPECT_EQ(slot.device, device_.get());
    EXPECT_EQ(slot.fileName, nullptr);
  }
}

// With one copy the play is refused (-1) while it sounds, and it is allowed again once the 300
// frames have been pulled.
TEST_F(SoundSlotTest, AOneCopySoundIsNotRestartedWhilePlaying) {
  SoundSlot& slot = slots_[1];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 1), 1);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  output_.Pull(100);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), -1);
  EXPECT_EQ(slot.IsSoundPlaying(0), 1);
  // After the first play, 100 pulled frames at 2 bytes each give 200; a restart would have read 0.
  EXPECT_EQ(PlayCursor(slot.buffers[0]), 200u);  // untouched by the refused play
  output_.Pull(kFrames - 100);
  EXPECT_EQ(slot.IsSoundPlaying(0), 0);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  // 100 is the ramp's first sample, so the copy played from the top.
  EXPECT_EQ(FirstFrame(1).first, 100);  // from the start again
}

// Each play is 10 frames after the one before, so copy 0 has heard 4 pulls of 10 frames, 40 frames
// or 80 bytes, when all four sound.
TEST_F(SoundSlotTest, FourCopiesAreUsedInTurnAndTheNextIsCutOff) {
  SoundSlot& slot = slots_[2];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 4), 1);
  for (int32_t copy = 0; copy < 4; ++copy) {
    EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), copy);
    output_.Pull(10);
  }
  for (int32_t copy = 0; copy < 4; ++copy) EXPECT_EQ(slot.IsSoundPlaying(copy), 1);
  EXPECT_EQ(PlayCursor(slot.buffers[0]), 80u);
  // All four play: the fifth play stops copy 0 and starts it from the top.
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  // Nothing has been pulled since the restart, so the cursor is back at 0.
  EXPECT_EQ(PlayCursor(slot.buffers[0]), 0u);
  // The turn goes on from the copy just used, so copy 1 is next.
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 1);

  // With every copy played out, the copy last used is chosen again.
  output_.Pull(kFrames);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 1);
}

// A null entry is passed over in turn: plays go 0, 1, 3, then around to 0 and 1.
TEST_F(SoundSlotTest, ACopyThatCouldNotBeDuplicatedIsSkipped) {
  SoundSlot& slot = slots_[3];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 4), 1);
  slot.buffers[2]->Release();  // as a failed duplicate leaves it
  slot.buffers[2] = nullptr;
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 1);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 3);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 1);
  EXPECT_EQ(slot.IsSoundPlaying(2), 0);
  // Stopping answers 1 for a slot that holds copies, and it stops copy 3 too.
  EXPECT_EQ(slot.StopSoundSlot(), 1);
  EXPECT_EQ(slot.IsSoundPlaying(3), 0);

  // Only copy 0 left of four: it is cut off and restarted, never refused.
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 4), 1);
  for (int32_t i = 1; i < 4; ++i) {
    slot.buffers[i]->Release();
    slot.buffers[i] = nullptr;
  }
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  output_.Pull(50);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  // 50 frames had played; the cursor at 0 shows the second play restarted copy 0 rather than
  // refusing it.
  EXPECT_EQ(PlayCursor(slot.buffers[0]), 0u);
  slot.FreeSoundSlot();
  EXPECT_EQ(slot.bufferCount, 0);
}

// Two copies play and are pulled 40 frames; after the stop, both copies read no play and a cursor
// of 0.
TEST_F(SoundSlotTest, StoppingRewindsEveryCopy) {
  SoundSlot& slot = slots_[4];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 2), 1);
  slot.PlaySoundSlot(0, 100, 0);
  slot.PlaySoundSlot(0, 100, 0);
  output_.Pull(40);
  EXPECT_EQ(slot.StopSoundSlot(), 1);
  for (int32_t copy = 0; copy < 2; ++copy) {
    EXPECT_EQ(slot.IsSoundPlaying(copy), 0);
    EXPECT_EQ(PlayCursor(slot.buffers[copy]), 0u);
  }
  // A first frame of 0 means no copy is mixed in any more.
  EXPECT_EQ(FirstFrame(1).first, 0);
  // With no copy playing, the last used, copy 1, is chosen again.
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 1);
  EXPECT_EQ(FirstFrame(1).first, 100);
}

// Indexes below 0 or at and past bufferCount (2 here) answer 0 rather than failing.
TEST_F(SoundSlotTest, PlayingAskedOfCopiesOutsideTheSlotIsNo) {
  SoundSlot& slot = slots_[6];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 2), 1);
  slot.PlaySoundSlot(0, 100, 0);
  EXPECT_EQ(slot.IsSoundPlaying(0), 1);
  EXPECT_EQ(slot.IsSoundPlaying(-1), 0);
  EXPECT_EQ(slot.IsSoundPlaying(2), 0);
  EXPECT_EQ(slot.IsSoundPlaying(3), 0);
}

// A one-copy reload over four copies, two of them playing, leaves only buffers[0], and the
// constant 5 of the new file is heard only after it is played.
TEST_F(SoundSlotTest, ReloadingReleasesTheOldSound) {
  SoundSlot& slot = slots_[7];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 4), 1);
  slot.PlaySoundSlot(0, 100, 0);
  slot.PlaySoundSlot(0, 100, 0);
  TempFile other("slot_other");
  WriteConstant(other, 20, 5);
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), other.CPath(), 1), 1);
  EXPECT_EQ(slot.bufferCount, 1);
  EXPECT_EQ(slot.buffers[1], nullptr);
  EXPECT_EQ(FirstFrame(1).first, 0);  // the old sound is gone, the new one not started
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  EXPECT_EQ(FirstFrame(1).first, 5);
}

// A load that fails after a good one empties the slot: play answers -1, stop 0, playing 0.
TEST_F(SoundSlotTest, AFailedLoadLeavesTheSlotEmpty) {
  SoundSlot& slot = slots_[8];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 3), 1);
  EXPECT_EQ(slot.LoadSoundSlot(device_.get(), "no/such/file.wav", 3), 0);
  EXPECT_EQ(slot.bufferCount, 0);
  for (AudioBuffer* b : slot.buffers) EXPECT_EQ(b, nullptr);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), -1);
  EXPECT_EQ(slot.StopSoundSlot(), 0);
  EXPECT_EQ(slot.IsSoundPlaying(0), 0);
}

// A null device and a device never opened both fail the load; the slot still records the device it
// was given.
TEST_F(SoundSlotTest, NothingLoadsWithoutAnOpenDevice) {
  SoundSlot& slot = slots_[9];
  EXPECT_EQ(slot.LoadSoundSlot(nullptr, file_.CPath(), 1), 0);
  EXPECT_EQ(slot.bufferCount, 0);
  SoundDevice closed(&output_);
  EXPECT_EQ(slot.LoadSoundSlot(&closed, file_.CPath(), 2), 0);
  EXPECT_EQ(slot.device, &closed);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), -1);
  slot.FreeSoundSlot();
}

// Freeing two playing copies silences the output and resets lastUsed; only InitSoundSlot clears
// the device pointer.
TEST_F(SoundSlotTest, FreeingStopsReleasesAndEmpties) {
  SoundSlot& slot = slots_[10];
  ASSERT_EQ(slot.LoadSoundSlot(device_.get(), file_.CPath(), 2), 1);
  slot.PlaySoundSlot(0, 100, 0);
  slot.PlaySoundSlot(0, 100, 0);
  slot.FreeSoundSlot();
  EXPECT_EQ(slot.bufferCount, 0);
  EXPECT_EQ(slot.lastUsed, 0);
  for (AudioBuffer* b : slot.buffers) EXPECT_EQ(b, nullptr);
  EXPECT_EQ(FirstFrame(1).first, 0);
  slot.InitSoundSlot();
  EXPECT_EQ(slot.device, nullptr);
}

// Runs without the fixture, on its own output and device.
TEST(SoundDeviceOpen, ResultsAndWhatEachFailureLeaves) {
  PullAudioOutput output;
  output.SetUnavailable(true);
  SoundDevice device(&output);
  EXPECT_EQ(device.OpenSoundDevice(SoundFixture::Window()), 0);
  EXPECT_EQ(device.device, nullptr);

  // Without a window the level is not set, but the device stays and plays.
  output.SetUnavailable(false);
  // Opening without a window answers 0 yet keeps the device, which the slot below loads and plays
  // through.
  EXPECT_EQ(device.OpenSoundDevice(nullptr), 0);
  ASSERT_NE(device.device, nullptr);
  TempFile file("device_open");
  SoundFixture::WriteConstant(file, 10, 9);
  SoundSlot slot;
  ASSERT_EQ(slot.LoadSoundSlot(&device, file.CPath(), 1), 1);
  EXPECT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  // Element 0 is the left sample of the first frame, the file's constant 9.
  EXPECT_EQ(output.Pull(1)[0], 9);
  slot.FreeSoundSlot();

  device.SetSoundCooperativeLevel(SoundFixture::Window());
  EXPECT_EQ(device.device->CooperativeLevel(), kLevelPriority);
  // With a window the open answers 1 and fills caps.size.
  EXPECT_EQ(device.OpenSoundDevice(SoundFixture::Window()), 1);
  EXPECT_EQ(device.caps.size, 96u);
  device.CloseSoundDevice();
  // Closing clears the device and stops the output running.
  EXPECT_EQ(device.device, nullptr);
  EXPECT_FALSE(output.Running());
  device.SetSoundCooperativeLevel(SoundFixture::Window());  // closed: nothing
}

}  // namespace

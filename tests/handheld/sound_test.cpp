#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <limits>
#include <thread>

#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/music_commands.h"
#include "desktop/sound_commands.h"
#include "handheld/handheld_music.h"
#include "handheld/sound_device.h"
#include "handheld/sound_slot.h"
#include "tests/audio/wave_builder.h"
#include "tests/handheld/handheld_fixture.h"

namespace {

// ms milliseconds of a quiet tone at 44100 Hz, mono.
std::string Wave(int ms = 30) {
  std::vector<uint8_t> samples(static_cast<size_t>(44100 * ms / 1000 * 2), 0);
  for (size_t i = 0; i < samples.size(); i += 2) samples[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> file = WaveBuilder::Build(WaveShape{}, samples);
  return std::string(file.begin(), file.end());
}

int PlayingChannels() { return Mix_Playing(-1); }

// Mixing runs on SDL's thread in real time: wait for the mixer to finish.
void WaitUntilSilent() {
  for (int i = 0; i < 200 && PlayingChannels() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class SoundTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    ASSERT_EQ(device_.OpenSoundDevice(), 0) << SDL_GetError();
    engineSettings.soundDevice = &device_;
    engineSettings.soundSlots = slots_;
    engineSettings.mediaArchive = &media_;
    engineSettings.musicArchive = &music_;
    WriteCardFile("/mnt/sd/game/sounds/hit.wav", Wave());
    // Long enough to be playing still whatever the machine's load.
    WriteCardFile("/mnt/sd/game/sounds/long.wav", Wave(2000));
  }
  void TearDown() override {
    HALTMUSIC();
    for (SoundSlot& slot : slots_) slot.FreeSoundSlot();
    device_.CloseSoundDevice();
    HandheldTest::TearDown();
  }

  SoundDevice device_;
  SoundSlotTable slots_;
  PaketteArchive media_;
  PaketteArchive music_;
};

TEST_F(SoundTest, TheMixerIsTheHandheldsOwn) {
  EXPECT_EQ(SDL_Linked_Version()->major, 1);
  EXPECT_EQ(Mix_Linked_Version()->major, 1);
  EXPECT_EQ(Mix_AllocateChannels(-1), 8);
}

TEST_F(SoundTest, PlayingAnEffectNamesItsSlotAndChannel) {
  LOADEFFECT("sounds/hit.wav", 3, 1);
  const double handle = PLAYEFFECT(3, 0, 0.5);
  ASSERT_GE(handle, 768);
  EXPECT_LT(handle, 768 + 8);
  EXPECT_EQ(Mix_VolumeChunk(slots_[3].chunk, -1), 64);
  EXPECT_EQ(EFFECTPLAYING(handle), 1);
  WaitUntilSilent();
  EXPECT_EQ(EFFECTPLAYING(handle), 0);

  struct Case {
    double volume;
    int chunkVolume;
  } volumes[] = {{1.5, 128}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0.25, 32}};
  for (const Case& c : volumes) {
    PLAYEFFECT(3, 0, c.volume);
    EXPECT_EQ(Mix_VolumeChunk(slots_[3].chunk, -1), c.chunkVolume) << c.volume;
    WaitUntilSilent();
  }
  LOADEFFECT("sounds/hit.wav", 300, 1);  // slot 127
  const double top = PLAYEFFECT(200, 0, 1);
  EXPECT_GE(top, 127 * 256);
  EXPECT_EQ(PLAYEFFECT(-1, 0, 1), -1);  // no slot below 0
  LOADEFFECT("sounds/hit.wav", -5, 1);
  EXPECT_EQ(PLAYEFFECT(5, 0, 1), -1);   // empty
}

TEST_F(SoundTest, ABackgroundSoundStartedEveryFrameLeavesRoomForTheHit) {
  LOADEFFECT("sounds/long.wav", 1, 1);
  LOADEFFECT("sounds/long.wav", 100, 1);
  const double background = PLAYEFFECT(1, 0, 1);
  ASSERT_GE(background, 256);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(PLAYEFFECT(1, 0, 1), -1);
  EXPECT_EQ(PlayingChannels(), 1);
  const double hit = PLAYEFFECT(100, 0, 1);
  ASSERT_GE(hit, 100 * 256);
  EXPECT_EQ(EFFECTPLAYING(hit), 1);
  EXPECT_EQ(PlayingChannels(), 2);
  // Channel 0 plays slot 1's sound, not slot 100's.
  const int32_t backgroundChannel = static_cast<int32_t>(background) % 256;
  EXPECT_EQ(slots_[100].IsSoundPlaying(backgroundChannel), 0);
  EXPECT_EQ(EFFECTPLAYING(100 * 256 + backgroundChannel), 0);
  STOPALLEFFECTS();
}

TEST_F(SoundTest, CopiesPlayOnChannelsOfTheirOwnInTurn) {
  LOADEFFECT("sounds/long.wav", 2, 2);
  const double first = PLAYEFFECT(2, 0, 1);
  const double second = PLAYEFFECT(2, 0, 1);
  ASSERT_GE(first, 512);
  ASSERT_GE(second, 512);
  EXPECT_NE(first, second);
  EXPECT_EQ(PlayingChannels(), 2);
  // The first copy again: started over on its own channel.
  EXPECT_EQ(PLAYEFFECT(2, 0, 1), first);
  EXPECT_EQ(PlayingChannels(), 2);
  STOPALLEFFECTS();
  EXPECT_EQ(PlayingChannels(), 0);
}

TEST_F(SoundTest, AnEffectThatCannotBeLoadedLeavesAnEmptySlot) {
  StartCapture();
  LOADEFFECT("sounds/missing.wav", 4, 1);
  EndCapture();
  EXPECT_EQ(slots_[4].chunk, nullptr);
  EXPECT_EQ(PLAYEFFECT(4, 0, 1), -1);
  // The effect loader opens its name as given: no look-up of the case.
  WriteCardFile("/mnt/sd/game/sounds/UPPER.WAV", Wave());
  slots_[5].LoadSoundSlot(&device_, "sounds/upper.wav", 1);
  EXPECT_EQ(slots_[5].chunk, nullptr);
}

TEST_F(SoundTest, MusicLevelsSaturateAndRepeatOnlyWhenChanged) {
  SETMUSICLEVEL(0.5);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  Mix_VolumeMusic(10);
  SETMUSICLEVEL(0.5);  // the same level: nothing sent
  EXPECT_EQ(Mix_VolumeMusic(-1), 10);
  SETMUSICLEVEL(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  SETMUSICLEVEL(1e300);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);

  StartCapture();
  PLAYMUSIC("music/none.ogg");  // neither a file nor in an archive
  const std::string printed = EndCapture();
  EXPECT_EQ(printed.find("PLAYMUSIC:"), std::string::npos);
  EXPECT_EQ(CurrentMusic(), nullptr);
  EXPECT_EQ(LastMusicLevel(), -1);

  WriteCardFile("/mnt/sd/game/music/tune.wav", Wave());
  StartCapture();
  PLAYMUSIC("music/TUNE.wav");  // found in its folder ignoring case
  EndCapture();
  EXPECT_NE(CurrentMusic(), nullptr);
  EXPECT_EQ(LastMusicLevel(), 1);
  SETMUSICLEVEL(1);  // already 1
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
  HALTMUSIC();
  EXPECT_EQ(CurrentMusic(), nullptr);
}

}  // namespace

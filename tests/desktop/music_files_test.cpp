// Music files the mixer would read in their own bytes: WAVs whose headers
// it reads otherwise than a walk of their chunks open as what they hold or
// not at all.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/media/music_player.h"
#include "tests/audio/coded_waves.h"
#include "tests/audio/odd_wave_files.h"
#include "tests/audio/support/captured_samples.h"
#include "tests/support/test_folder.h"

namespace {

class MusicFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Make("quorral-music-files")); }
  void TearDown() override { folder_.Remove(); }

  std::string Write(const std::vector<uint8_t>& bytes, const char* name = "odd.wav") {
    const std::string path = folder_.Path() + "/" + name;
    TempFile::WriteTo(path, bytes);
    return path;
  }

  TestFolder folder_;
};

TEST_F(MusicFilesTest, OddWavesOpenAsWhatTheyHoldOrNotAtAll) {
  for (const OddWave& odd : OddWaves()) {
    SCOPED_TRACE(odd.name);
    MusicPlayer* music = MusicPlayer::Open(Write(odd.bytes).c_str());
    EXPECT_EQ(music != nullptr, odd.plays);
    if (!music) continue;
    // 100 ms of tone (the ADPCM file: 345 frames, 43 ms).
    EXPECT_LE(music->GetLength(), 100);
    EXPECT_EQ(music->PlayRepeating(), 0);
    CloseMediaWindow(music);
  }
}

// The mixer's output captured by SDL's disk driver, a buffer every
// millisecond: faster than it would play.
class CapturedMusicTest : public MusicFilesTest {
 protected:
  void SetUp() override {
    MusicFilesTest::SetUp();
    output_ = folder_.Path() + "/output.raw";
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    MusicFilesTest::TearDown();
  }

  // Plays the music repeating and closes it once the output holds frames
  // after its first sound: the interleaved stereo samples of those, or
  // fewer when the output stopped.
  std::vector<int16_t> HeardRepeating(MusicPlayer* music, size_t frames) {
    const size_t from = ReadCapturedSamples(output_).size();
    EXPECT_EQ(music->PlayRepeating(), 0);
    std::vector<int16_t> samples;
    size_t first = from;
    // The mixer's thread runs on; a guard against a hang only.
    for (int waited = 0; waited < 20000; waited += 5) {
      samples = ReadCapturedSamples(output_);
      while (first < samples.size() && samples[first] == 0) ++first;
      if (samples.size() >= first + 2 * frames) break;
      SDL_Delay(5);
    }
    CloseMediaWindow(music);
    const size_t end = std::min(samples.size(), first + 2 * frames);
    return std::vector<int16_t>(samples.begin() + std::min(first, end), samples.begin() + end);
  }

  std::string output_;
};

// A WAV whose header says 200 ms and which holds 100 ms repeats what it
// holds without end: before, the mixer played it once and then nothing.
TEST_F(CapturedMusicTest, ACutWaveRepeatsWhatItHolds) {
  WaveShape shape;
  shape.rate = 8000;
  shape.claimedDataSize = 3200;
  MusicPlayer* music =
      MusicPlayer::Open(Write(WaveBuilder::Build(shape, WaveBuilder::Constant16(800, 1, 8000))).c_str());
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->GetLength(), 100);
  constexpr size_t kFrames = 44100 / 2;  // half a second after the first sound
  const std::vector<int16_t> samples = HeardRepeating(music, kFrames);
  ASSERT_EQ(samples.size(), 2 * kFrames);
  const auto heard = std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s > 4000; });
  EXPECT_GT(heard, static_cast<long>(2 * kFrames * 9 / 10));
}

// Coded music longer than one of the engine's reads (2,048 frames), in
// blocks that do not divide it, is heard as its samples through the
// mixer's own reads of the stream.
TEST_F(CapturedMusicTest, CodedMusicLongerThanAReadIsHeardAsItsSamples) {
  for (const CodedWave& coded : CodedWaves()) {
    if (coded.Frames() <= 2048) continue;
    SCOPED_TRACE(coded.name);
    MusicPlayer* music = MusicPlayer::Open(Write(coded.bytes).c_str());
    ASSERT_NE(music, nullptr);
    // SDL2 spreads a mono sample to two in floating point: a step off at most.
    EXPECT_EQ(FirstDifference(HeardRepeating(music, coded.Frames()), coded.HeardInStereo(), 1), "");
  }
}

}  // namespace

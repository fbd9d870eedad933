// Music files the mixer would read in their own bytes: WAVs whose headers
// it reads otherwise than a walk of their chunks open as what they hold or
// not at all.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "desktop/media/music_player.h"
#include "tests/audio/coded_waves.h"
#include "tests/audio/midi_files.h"
#include "tests/desktop/movie_builder.h"
#include "tests/audio/odd_wave_files.h"
#include "tests/audio/support/captured_samples.h"
#include "tests/support/test_folder.h"

namespace {

class MusicFilesTest : public ::testing::Test {
 protected:
  // A death test's child, run from the start, shares its parent's folder.
  void SetUp() override { ASSERT_TRUE(folder_.Make("quorral-music-files", "QUORRAL_MUSIC_FILES")); }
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
  // fewer when the mixer wrote ten seconds without them or stopped.
  std::vector<int16_t> HeardRepeating(MusicPlayer* music, size_t frames) {
    const size_t from = CapturedSampleCount(output_);
    EXPECT_EQ(music->PlayRepeating(), 0);
    int looks = 0;
    // The mixer's thread runs on; the count of looks guards against a hang only.
    std::vector<int16_t> samples = CapturedFromFirstSound(output_, from, 2 * frames, 10 * 44100 * 2, [&] {
      SDL_Delay(5);
      return ++looks < 4000;
    });
    CloseMediaWindow(music);
    return samples;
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

// Opens each piece and, when it opens, plays it repeating until the mixer
// has mixed 10 buffers more, then closes it. Ends the process: with 0, with
// 1 once the mixer stops mixing, its thread caught in a piece, or with 2
// when a piece opens where it should not or does not where it should.
[[noreturn]] void PlayEachAMomentThenClose(const std::vector<std::string>& paths,
                                           const std::vector<bool>& opens, const std::string& output) {
  // The synthesizer's warnings, millions a second in such a loop, go nowhere.
  const int nowhere = open("/dev/null", O_WRONLY);
  if (nowhere >= 0) dup2(nowhere, 2);
  constexpr size_t kMomentSamples = 10 * 1024 * 2;  // the disk driver writes each buffer mixed
  bool misjudged = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    MediaWindow* music = MusicPlayer::Open(path.c_str());
    if ((music != nullptr) != opens[i]) {
      std::printf("%s: %s\n", path.c_str(), music ? "opened" : "refused");
      std::fflush(stdout);
      misjudged = true;
    }
    if (!music) continue;
    const size_t from = CapturedSampleCount(output);
    music->PlayRepeating();
    // The mixer's thread runs on; a guard against a hang only.
    for (int look = 0; look < 3000 && CapturedSampleCount(output) < from + kMomentSamples; ++look) {
      SDL_Delay(1);
    }
    if (CapturedSampleCount(output) < from + kMomentSamples) {
      std::printf("%s: the mixer stopped mixing\n", path.c_str());
      std::fflush(stdout);
      std::_Exit(1);
    }
    CloseMediaWindow(music);
  }
  std::_Exit(misjudged ? 2 : 0);
}

// Music that ends where it starts, and MIDI its synthesizer cannot read:
// SDL2_mixer's thread started such a MIDI piece again at once, without
// end, holding the audio lock (a core at 100 %, four million warnings a
// second, every later music command waiting for good). Each is refused
// (MIDI), or plays as silence that ends (the mixer's own kinds of no
// length): the mixer mixes on and the music closes. In a process of its
// own, as a mixer caught so can be neither stopped nor closed.
TEST_F(CapturedMusicTest, MusicThatEndsAtOnceIsNeverStartedAgainInALoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Every MIDI case, those handed on and those refused: none may catch
  // the mixer.
  const std::vector<MidiCase> pieces = MidiCases();
  std::vector<std::string> paths;
  std::vector<bool> opens;
  for (size_t i = 0; i < pieces.size(); ++i) {
    paths.push_back(Write(pieces[i].bytes, ("piece" + std::to_string(i) + ".mid").c_str()));
    opens.push_back(pieces[i].lasts);
  }
  // Pieces the mixer itself tells as of no length, which it ends itself.
  for (const auto& [container, encoder] : {std::pair<const char*, const char*>{"ogg", "libvorbis"},
                                           {"flac", "flac"}}) {
    EncodedMedia none{container, "", encoder};
    none.milliseconds = 0;
    const std::string path = folder_.Path() + "/none." + container;
    if (MissingEncoder(none).empty() && WriteEncodedMedia(path, none)) {
      paths.push_back(path);
      opens.push_back(true);
    }
  }
  EXPECT_EXIT(PlayEachAMomentThenClose(paths, opens, output_), ::testing::ExitedWithCode(0), "");
}

}  // namespace

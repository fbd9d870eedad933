// Music files the mixer would read in their own bytes: WAVs whose headers
// it reads otherwise than a walk of their chunks open as what they hold or
// not at all.
#include <gtest/gtest.h>

#include <string>

#include "desktop/media/music_player.h"
#include "tests/audio/odd_wave_files.h"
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

}  // namespace

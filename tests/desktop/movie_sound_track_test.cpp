// A movie's sound streamed through one looping buffer of the mixer.
#include "desktop/media/movie_sound_track.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "desktop/audio/audio_device.h"
#include "desktop/audio/pull_audio_output.h"
#include "desktop/media/movie_decoder.h"
#include "tests/desktop/movie_builder.h"

namespace {

// The movie's level, give or take the resampler's ripple.
bool Loud(int16_t sample) { return sample >= 7990 && sample <= 8010; }

class MovieSoundTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorral-track-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    MovieShape shape;
    shape.colours.assign(20, 0x404040);  // two seconds
    ASSERT_TRUE(WriteMovie(folder_ + "/movie.mkv", shape));
    decoder_ = MovieDecoder::Open((folder_ + "/movie.mkv").c_str());
    ASSERT_NE(decoder_, nullptr);
    ASSERT_EQ(CreateAudioDevice(&output_, &device_), kAudioOk);
    track_ = MovieSoundTrack::Open(device_);
    ASSERT_NE(track_, nullptr);
    ASSERT_TRUE(decoder_->EnableSound(track_->Rate()));
  }
  void TearDown() override {
    track_.reset();
    if (device_) device_->Release();
    std::remove((folder_ + "/movie.mkv").c_str());
    rmdir(folder_.c_str());
  }
  // The left samples of the next frames of output.
  std::vector<int16_t> Left(uint32_t frames) {
    const std::vector<int16_t> out = output_.Pull(frames);
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    return left;
  }

  std::string folder_;
  PullAudioOutput output_{44100};
  AudioDevice* device_ = nullptr;
  std::unique_ptr<MovieDecoder> decoder_;
  std::unique_ptr<MovieSoundTrack> track_;
};

TEST_F(MovieSoundTrackTest, PlaysAtTheMixersRateAFifthOfASecondAhead) {
  EXPECT_EQ(track_->Rate(), 44100u);
  track_->Feed(*decoder_);
  track_->Play();
  std::vector<int16_t> left = Left(8820);
  EXPECT_TRUE(Loud(left[100]));
  EXPECT_TRUE(Loud(left[8819]));
  // Nothing more was written: the buffer goes on into silence.
  EXPECT_EQ(Left(10)[5], 0);
}

TEST_F(MovieSoundTrackTest, FeedingKeepsTheSoundGoingToTheEnd) {
  track_->Feed(*decoder_);
  track_->Play();
  uint32_t loud = 0;
  for (int block = 0; block < 60; ++block) {  // 60 x 50 ms
    for (int16_t sample : Left(2205)) loud += Loud(sample);
    decoder_->AdvancePictureTo(block * 50.0);  // the pictures keep up
    track_->Feed(*decoder_);
  }
  EXPECT_NEAR(loud, 88200, 64);  // two seconds of the movie's sound, no more
}

TEST_F(MovieSoundTrackTest, FallingBehindSkipsTheSoundThatWasMissed) {
  track_->Feed(*decoder_);
  track_->Play();
  Left(30000);  // far past what was written
  track_->Feed(*decoder_);
  // Past the guard the movie's sound goes on, from where the movie is by now.
  EXPECT_TRUE(Loud(Left(2205 + 100)[2205 + 50]));
  uint32_t loud = 0;
  for (int block = 0; block < 40; ++block) {
    decoder_->AdvancePictureTo(700 + block * 50.0);
    track_->Feed(*decoder_);
    for (int16_t sample : Left(2205)) loud += Loud(sample);
  }
  EXPECT_LT(loud, 88200u - 30000u);
  EXPECT_GT(loud, 88200u - 30000u - 2 * 2205u - 200u);
}

TEST_F(MovieSoundTrackTest, StopRewindAndVolume) {
  track_->Feed(*decoder_);
  track_->Play();
  Left(1000);
  track_->Stop();
  EXPECT_EQ(Left(10)[5], 0);
  track_->Play();
  EXPECT_TRUE(Loud(Left(10)[5]));
  track_->SetVolume(500);
  EXPECT_NEAR(Left(10)[5], 8000 * 0.5, 2);
  track_->Rewind();
  track_->Play();
  EXPECT_EQ(Left(10)[5], 0);  // emptied
}

TEST(MovieSoundTrackVolume, LevelsInHundredthsOfADecibel) {
  const struct {
    int32_t level, hundredths;
  } cases[] = {{1000, 0}, {2000, 0}, {500, -602}, {100, -2000}, {1, -6000}, {0, -10000}, {-99, -10000}};
  for (const auto& c : cases) EXPECT_EQ(MovieSoundTrack::AttenuationOf(c.level), c.hundredths) << c.level;
}

}  // namespace

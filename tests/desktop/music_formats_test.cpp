// Music in real formats, made by FFmpeg's own encoders, played by the music
// player through SDL's disk driver: its samples reach the output.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/media/music_player.h"
#include "tests/desktop/movie_builder.h"
#include "tests/support/test_folder.h"

namespace {

struct MusicFormat {
  const char* name;
  EncodedMedia media;
};

void PrintTo(const MusicFormat& format, std::ostream* out) { *out << format.name; }

class MusicFormatTest : public ::testing::TestWithParam<MusicFormat> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Make("quorral-music"));
    output_ = folder_.Path() + "/output.raw";
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    folder_.Remove();
  }

  TestFolder folder_;
  std::string output_;
};

TEST_P(MusicFormatTest, TheSamplesReachTheOutput) {
  const MusicFormat& format = GetParam();
  const std::string missing = MissingEncoder(format.media);
  ASSERT_EQ(missing, "") << "FFmpeg has no such encoder";
  const std::string path = folder_.Path() + "/" + format.name;
  ASSERT_TRUE(WriteEncodedMedia(path, format.media));
  MusicPlayer* music = MusicPlayer::Open(path.c_str());
  ASSERT_NE(music, nullptr) << "the mixer does not play this format";
  ASSERT_EQ(music->Play(), 0);
  // The disk driver takes the samples in real time.
  for (int waited = 0; waited < 3000 && music->GetPosition() < format.media.milliseconds;
       waited += 10) {
    SDL_Delay(10);
  }
  CloseMediaWindow(music);  // the output file is complete once the mixer closes

  std::ifstream in(output_, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
  size_t loud = 0;
  for (size_t i = 0; i < bytes.size() / 2; ++i) loud += std::abs(int32_t{samples[i]}) > 2000;
  // A quarter-scale tone of 300 ms, on both sides: well over 100 ms of it
  // is above an eighth of that.
  EXPECT_GT(loud, 2u * 44100 / 10);
}

EncodedMedia Music(const char* container, const char* encoder) {
  EncodedMedia media{container, "", encoder};
  media.milliseconds = 300;
  return media;
}

INSTANTIATE_TEST_SUITE_P(RealFormats, MusicFormatTest,
                         ::testing::Values(MusicFormat{"music.ogg", Music("ogg", "libvorbis")},
                                           MusicFormat{"music.mp3", Music("mp3", "libmp3lame")}),
                         [](const ::testing::TestParamInfo<MusicFormat>& info) {
                           std::string name = info.param.name;
                           name[name.find('.')] = '_';
                           return name;
                         });

}  // namespace

// What a movie costs before it plays and what a refused one says: its
// length told within a bound of the file's own progress, each step of its
// reading bounded the same way and never by the clock, the file read as it
// was opened, and a refusal said once, with the file and the reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/media/movie_decoder.h"
#include "desktop/media/movie_input.h"
#include "desktop/movie_commands.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/desktop/movie_builder.h"

namespace {

constexpr const char* kTooLong = "too long to measure, and its container tells no length";

// Threads that keep every core of the process busy while they live.
class BusyLoops {
 public:
  BusyLoops() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 8;
    for (int i = 0; i < 2 * count; ++i) {
      loops_.emplace_back([this] {
        uint64_t spins = 0;
        while (!stop_.load(std::memory_order_relaxed)) ++spins;
        spun_ += spins;
      });
    }
  }
  ~BusyLoops() {
    stop_ = true;
    for (std::thread& loop : loops_) loop.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> spun_{0};
  std::vector<std::thread> loops_;
};

class MovieBoundsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (IsSkipped()) return;
    StartGameEngineQuietly();
    engineSettings.inputDevices->ReadTypedChar();
    presents_ = 0;
    platform->presentHook = [this](OffscreenWindow&) { ++presents_; };
  }

  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  int presents_ = 0;
};

// Files of eleven-byte AAC frames, 100 MB long (about 40 hours): in
// Matroska the length is the one its header tells; bare, where nothing
// tells it, it is refused. Frames that do not decode are looked through
// only so far. None is read whole.
TEST_F(MovieBoundsTest, ALongMoviesLengthIsItsContainersElseItIsRefused) {
  const int64_t bytes = int64_t{100} << 20;
  const std::string matroska = folder + "/long.mka", bare = folder + "/long.aac";
  ASSERT_TRUE(WriteTinyAacFrames(matroska, bytes, true));
  ASSERT_TRUE(WriteTinyAacFrames(bare, bytes, false));
  const char* refusal = nullptr;
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(matroska.c_str(), &refusal);
  ASSERT_NE(decoder, nullptr) << refusal;
  const double frames = std::floor(static_cast<double>(bytes) / 17);
  EXPECT_NEAR(decoder->LengthMs(), frames * 1024 * 1000 / 44100, 1);
  decoder.reset();

  refusal = nullptr;
  EXPECT_FALSE(MovieDecoder::Open(bare.c_str(), &refusal));
  EXPECT_STREQ(refusal, kTooLong);

  // Frames that do not decode: the look for the stream's sound goes on
  // from frame to frame to its bound.
  ASSERT_TRUE(WriteTinyAacFrames(bare, bytes, false, false));
  refusal = nullptr;
  EXPECT_FALSE(MovieDecoder::Open(bare.c_str(), &refusal));
  EXPECT_STREQ(refusal, MovieInput::kCutAtBound);
}

// A program stream of a second, a gigabyte of nothing (a hole, as a file
// cut and extended leaves), and the second again: the step that reads into
// the hole looks for the next packet through all of it. It is cut at its
// bound, and the movie refused.
TEST_F(MovieBoundsTest, AStepOfReadingIsCutAtItsBound) {
  EncodedMedia media{"mpeg", "mpeg1video", "mp2"};
  const std::string part = folder + "/part.mpg", path = folder + "/hole.mpg";
  ASSERT_TRUE(WriteEncodedMedia(part, media));
  ASSERT_TRUE(JoinFiles(path, {part}));
  const int descriptor = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(descriptor, 0);
  const off_t end = lseek(descriptor, 0, SEEK_END);
  ASSERT_EQ(ftruncate(descriptor, end + (off_t{1} << 30)), 0);
  close(descriptor);
  std::vector<char> bytes(static_cast<size_t>(end));
  std::ifstream(part, std::ios::binary).read(bytes.data(), end);
  std::ofstream(path, std::ios::binary | std::ios::app).write(bytes.data(), end);

  const char* refusal = nullptr;
  EXPECT_FALSE(MovieDecoder::Open(path.c_str(), &refusal));
  EXPECT_STREQ(refusal, MovieInput::kCutAtBound);
}

// A movie is read from the file that was opened: its name taken by
// another movie meanwhile, the movie starts again as itself.
TEST_F(MovieBoundsTest, AMovieIsReadFromTheFileItOpened) {
  MovieShape first;
  first.colours = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
  MovieShape other;
  other.colours = {0x00FF00, 0x00FF00};
  const std::string path = folder + "/movie.mkv", replacement = folder + "/other.mkv";
  ASSERT_TRUE(WriteMovie(path, first));
  ASSERT_TRUE(WriteMovie(replacement, other));
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path.c_str());
  ASSERT_NE(decoder, nullptr);
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
  std::unique_ptr<MovieDecoder> again = decoder->OpenAgain();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->LengthMs(), 500);
  std::vector<uint8_t> rgba(4 * 4 * 4);
  for (double ms : {0.0, 400.0}) {
    ASSERT_TRUE(again->AdvancePictureTo(ms));
    ASSERT_TRUE(again->ConvertPicture(4, 4, rgba.data()));
    EXPECT_GT(rgba[0], 200) << ms;  // red
    EXPECT_LT(rgba[1], 50) << ms;
  }
}

// Said once, on standard error and in the error log, with the file's name
// as the game gave it; the library itself says nothing.
TEST_F(MovieBoundsTest, ARefusedMovieSaysWhichFileAndWhyOnce) {
  EncodedMedia segment{"mpegts", "mpeg1video", "mp2"};
  ASSERT_TRUE(WriteEncodedMedia(folder + "/segment.ts", segment));
  ASSERT_TRUE(WriteTinyAacFrames(folder + "/long.aac", int64_t{4} << 20, false));
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {WriteText("playlist.mpg", PlaylistNaming("segment.ts", true)),
       "an HLS playlist, which names other files: a movie is one file"},
      {WriteText("list.mp4", FileListNaming("segment.ts")), "a list of files: a movie is one file"},
      {WriteText("manifest.mpg", ManifestNaming("segment.ts")),
       "a DASH manifest, which names other files: a movie is one file"},
      {WriteText("text.avi", "this is not a movie at all"),
       "a damaged or unknown movie: its container cannot be read"},
      {WriteText("text", "this is not a movie at all"), "no kind of movie this machine plays"},
      {folder + "/long.aac", kTooLong},
      {folder + "/missing.mpg", "not found"},
  };
  std::string log;
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    PLAYMOVIE(c.path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.path + ": " + c.why + "\n");
    log += c.path + ": " + c.why + "\r\n";
    EXPECT_EQ(ErrorLogText(), log);
  }
  EXPECT_EQ(presents_, 0);
  // A movie that plays says nothing.
  ::testing::internal::CaptureStderr();
  PLAYMOVIE((folder + "/segment.ts").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ErrorLogText(), log);
  EXPECT_GT(presents_, 0);
}

struct MovieKind {
  const char* name;
  EncodedMedia media;
};

void PrintTo(const MovieKind& kind, std::ostream* out) { *out << kind.name; }

class MovieKindTest : public MovieBoundsTest, public ::testing::WithParamInterface<MovieKind> {};

// Ordinary movies of a second, opened and played with every core of the
// machine busy: each shows all its pictures over its length.
TEST_P(MovieKindTest, PlaysAtItsLengthOnABusyMachine) {
  const MovieKind& kind = GetParam();
  const std::string missing = MissingEncoder(kind.media);
  ASSERT_EQ(missing, "") << "FFmpeg has no " << missing << " encoder here";
  const std::string path = folder + "/" + kind.name;
  ASSERT_TRUE(WriteEncodedMedia(path, kind.media));
  const BusyLoops busy;
  const char* refusal = nullptr;
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path.c_str(), &refusal);
  ASSERT_NE(decoder, nullptr) << refusal;
  EXPECT_GE(decoder->LengthMs(), 1000);
  EXPECT_LE(decoder->LengthMs(), 1100);
  decoder.reset();
  PLAYMOVIE(path.c_str());
  EXPECT_EQ(presents_, 25);
  EXPECT_GE(platform->clock.sleptMilliseconds, 1000 - 5);
  EXPECT_LE(platform->clock.sleptMilliseconds, 1100);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MovieKindTest,
    ::testing::Values(MovieKind{"movie.mpg", {"mpeg", "mpeg1video", "mp2"}},
                      MovieKind{"movie.ts", {"mpegts", "mpeg1video", "mp2"}},
                      MovieKind{"movie.mp4", {"mp4", "libx264", "aac"}},
                      MovieKind{"movie.mov", {"mov", "libx264", "aac"}},
                      MovieKind{"movie.mkv", {"matroska", "mpeg4", "libvorbis"}},
                      MovieKind{"movie.webm", {"webm", "libvpx", "libvorbis"}},
                      MovieKind{"movie.avi", {"avi", "mpeg4", "libmp3lame"}},
                      MovieKind{"movie.ogv", {"ogg", "libtheora", "libvorbis"}},
                      MovieKind{"movie.flv", {"flv", "flv", "libmp3lame"}},
                      MovieKind{"movie.gif", {"gif", "gif", ""}}),
    [](const ::testing::TestParamInfo<MovieKind>& info) {
      std::string name = info.param.name;
      name[name.find('.')] = '_';
      return name;
    });

}  // namespace

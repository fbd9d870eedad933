// The movie player on a short movie made by the test: pictures in order at
// the fitted rectangle, the sound track on the mixer, the end and the loop.
#include "desktop/media/movie_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/audio/pull_audio_output.h"
#include "desktop/input_devices.h"
#include "desktop/media/movie_decoder.h"
#include "desktop/movie_commands.h"
#include "desktop/scan_codes.h"
#include "desktop/sound_device.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/desktop/movie_builder.h"
#include "tests/support/pipe_partner.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF,
                   kGrey = 0x808080, kBlack = 0;


bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -3 || d > 3) return false;
  }
  return true;
}

uint32_t PixelOf(const std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y) {
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return rgba[at] | (uint32_t{rgba[at + 1]} << 8) | (uint32_t{rgba[at + 2]} << 16);
}

// A folder of its own: the engine tests leave $TMPDIR aimed at folders
// they have removed.
class MovieDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorral-movie-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/movie.mkv";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }
  std::string folder_;
  std::string path_;
};

TEST_F(MovieDecoderTest, PicturesComeWhenTheyAreDue) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path_.c_str());
  ASSERT_NE(decoder, nullptr);
  EXPECT_TRUE(decoder->HasPicture());
  EXPECT_EQ(decoder->Width(), 80);
  EXPECT_EQ(decoder->Height(), 40);
  EXPECT_EQ(decoder->LengthMs(), 500);

  std::vector<uint8_t> rgba(160 * 80 * 4);
  EXPECT_FALSE(decoder->ConvertPicture(160, 80, rgba.data()));  // none due yet
  EXPECT_TRUE(decoder->AdvancePictureTo(0));
  ASSERT_TRUE(decoder->ConvertPicture(160, 80, rgba.data()));
  EXPECT_TRUE(Near(PixelOf(rgba, 160, 80, 40), kRed));
  EXPECT_FALSE(decoder->AdvancePictureTo(99.9));
  EXPECT_TRUE(decoder->AdvancePictureTo(100));
  decoder->ConvertPicture(160, 80, rgba.data());
  EXPECT_TRUE(Near(PixelOf(rgba, 160, 0, 0), kGreen));
  // Pictures passed over are skipped.
  EXPECT_TRUE(decoder->AdvancePictureTo(450));
  decoder->ConvertPicture(160, 80, rgba.data());
  EXPECT_TRUE(Near(PixelOf(rgba, 160, 159, 79), kGrey));
  EXPECT_FALSE(decoder->AdvancePictureTo(10000));
  EXPECT_TRUE(decoder->Finished());  // no sound was asked for
}

TEST_F(MovieDecoderTest, SoundComesAsStereoAtTheRateAskedFor) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path_.c_str());
  ASSERT_NE(decoder, nullptr);
  ASSERT_TRUE(decoder->EnableSound(44100));
  std::vector<int16_t> sound(2 * 30000);
  uint32_t total = 0;
  while (uint32_t got = decoder->TakeSound(sound.data() + 2 * total, 1000)) {
    total += got;
    decoder->AdvancePictureTo(total / 44.1);
    if (total > 29000) break;
  }
  EXPECT_NEAR(total, 22050, 64);  // half a second
  EXPECT_EQ(sound[2 * 10000], 8000);
  EXPECT_EQ(sound[2 * 10000 + 1], 8000);
  EXPECT_TRUE(decoder->Finished());
}

// Sound taken a tenth of a second at a time as the pictures advance, each
// where its stamps put it: what lies before the first picture is dropped, a
// hole is silent, and a stretch stamped inside sound already kept is heard
// only from where that ends.
TEST_F(MovieDecoderTest, SoundIsTakenWhereItsStampsPutIt) {
  MovieShape shape;
  shape.framesPerSecond = 25;
  shape.colours.assign(75, kGrey);
  shape.soundPieces = {{-500, 1000, 8000}, {1000, 1000, 8000, 1000}, {1500, 1000, 4000}};
  ASSERT_TRUE(WriteMovie(path_, shape));
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path_.c_str());
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->LengthMs(), 3000);  // from the first picture
  ASSERT_TRUE(decoder->EnableSound(44100));
  std::vector<int16_t> tenth(2 * 4410);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i * 100);
    decoder->AdvancePictureTo(i * 100.0);
    const uint32_t known = decoder->TakeSound(tenth.data(), 4410);
    const int16_t level = i < 5 ? 8000 : i < 10 ? 0 : i < 20 ? 8000 : i < 25 ? 4000 : 0;
    // Away from the edges, where the resampler smooths the steps.
    for (size_t frame : {100u, 2205u, 4300u}) EXPECT_NEAR(tenth[2 * frame], level, 10) << frame;
    if (i < 24) {
      EXPECT_EQ(known, 4410u);
    } else if (i >= 25) {
      EXPECT_EQ(known, 0u);  // the sound has ended
    }
  }
  decoder->AdvancePictureTo(3000);
  EXPECT_TRUE(decoder->Finished());
}

// Six seconds of pictures and sound from 1.023 s before the first picture:
// stored before 0, as some muxers write it, or shifted to start at 0, the
// length counts from the first picture to the last picture's end, and the
// last picture comes.
TEST_F(MovieDecoderTest, TheLengthCountsFromTheFirstPictureWhereverTheStampsStart) {
  for (const bool beforeZero : {true, false}) {
    SCOPED_TRACE(beforeZero ? "stored before 0" : "shifted to 0");
    MovieShape shape;
    shape.framesPerSecond = 25;
    shape.colours.assign(150, kGrey);
    shape.colours.back() = kWhite;
    shape.soundPieces = {{-1023, 6023, 8000}};
    shape.stampsBeforeZero = beforeZero;
    ASSERT_TRUE(WriteMovie(path_, shape));
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path_.c_str());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->LengthMs(), 6000);
    std::vector<uint8_t> rgba(80 * 40 * 4);
    EXPECT_TRUE(decoder->AdvancePictureTo(5980));  // the last, due at 5,960
    ASSERT_TRUE(decoder->ConvertPicture(80, 40, rgba.data()));
    EXPECT_TRUE(Near(PixelOf(rgba, 80, 40, 20), kWhite));
  }
}

TEST_F(MovieDecoderTest, FilesThatAreNoMovies) {
  EXPECT_EQ(MovieDecoder::Open((path_ + ".missing").c_str()), nullptr);
  EXPECT_EQ(MovieDecoder::Open(nullptr), nullptr);
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a movie at all", f);
  std::fclose(f);
  EXPECT_EQ(MovieDecoder::Open(path_.c_str()), nullptr);
}

// A named pipe is no movie: it is refused at once, with no wait for its
// other end, and stays.
TEST_F(MovieDecoderTest, APipeIsRefusedAtOnce) {
  const std::string pipe = folder_ + "/pipe.mpg";
  ASSERT_TRUE(MakePipe(pipe));
  std::unique_ptr<MovieDecoder> opened;
  EXPECT_FALSE(CallWaitedOnPipe(pipe, [&] { opened = MovieDecoder::Open(pipe.c_str()); }));
  EXPECT_EQ(opened, nullptr);
  EXPECT_TRUE(IsPipe(pipe));
  std::remove(pipe.c_str());
}

// A movie is one file: a container that names other files (a playlist, a
// list of files) plays nothing, whatever it names and whatever its own name,
// and nothing waits on what it names; the plain movie and the segment as a
// movie of its own play.
TEST_F(MovieDecoderTest, AMovieOpensNoFileButItself) {
  const std::string pipe = folder_ + "/fifo.ts";
  ASSERT_TRUE(MakePipe(pipe));
  EncodedMedia segment{"mpegts", "mpeg1video", "mp2"};
  segment.width = 32;
  segment.height = 16;
  ASSERT_TRUE(WriteEncodedMedia(folder_ + "/segment.ts", segment));
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  const struct {
    const char* what;
    const char* name;
    std::string text;  // none: the file is there
    bool plays;
  } cases[] = {
      {"a playlist naming a pipe", "hlsfifo.mpg", PlaylistNaming("fifo.ts", true), false},
      {"a list of files naming a pipe", "list.mkv", FileListNaming("fifo.ts"), false},
      {"a live playlist", "live.m3u8", PlaylistNaming("segment.ts", false), false},
      {"a finished playlist of a real segment", "ended.m3u8", PlaylistNaming("segment.ts", true),
       false},
      {"the segment", "segment.ts", "", true},
      {"the plain movie", "movie.mkv", "", true},
  };
  for (const auto& c : cases) {
    const std::string path = folder_ + "/" + c.name;
    if (!c.text.empty()) {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(c.text.c_str(), f);
      std::fclose(f);
    }
    std::unique_ptr<MovieDecoder> opened;
    EXPECT_FALSE(CallWaitedOnPipe(pipe, [&] { opened = MovieDecoder::Open(path.c_str()); }))
        << c.what;
    EXPECT_EQ(opened != nullptr, c.plays) << c.what;
    if (opened) {
      EXPECT_GT(opened->LengthMs(), 0) << c.what;
    }
    EXPECT_TRUE(IsPipe(pipe)) << c.what;
    if (!c.text.empty()) std::remove(path.c_str());
  }
  std::remove(pipe.c_str());
  std::remove((folder_ + "/segment.ts").c_str());
}

// A file whose name begins as one of the library's protocols would is
// still that file: the library is handed it as a file.
TEST_F(MovieDecoderTest, ANameLikeAProtocolNamesItsFile) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  const std::string named = folder_ + "/data:movie.mkv";
  ASSERT_EQ(std::rename(path_.c_str(), named.c_str()), 0);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(folder_.c_str()), 0);
  std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open("data:movie.mkv");
  ASSERT_EQ(chdir(before), 0);
  std::remove(named.c_str());
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->LengthMs(), 500);
}

class MoviePlayerTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (HasFatalFailure()) return;
    StartGameEngineQuietly();
    // The sound goes where the test can take it.
    engineDevice_ = engineSettings.soundDevice;
    device_ = std::make_unique<SoundDevice>(&output_);
    ASSERT_EQ(device_->OpenSoundDevice(engineSettings.mainWindow), 1);
    engineSettings.soundDevice = device_.get();
    engineSettings.inputDevices->ReadTypedChar();
    platform->presentHook = [this](OffscreenWindow& window) { Record(window); };
    path_ = folder + "/movie.mkv";
  }
  void TearDown() override {
    if (path_.empty()) return EngineFixture::TearDown();
    if (engineDevice_) engineSettings.soundDevice = engineDevice_;
    device_.reset();
    std::remove(path_.c_str());
    EngineFixture::TearDown();
  }

  struct Shown {
    uint32_t above, top, middle, bottom, below;  // down the middle column
    uint32_t left, right;                        // along the middle row
    uint32_t corner;                             // near the top-left corner
  };
  void Record(OffscreenWindow& window) {
    shown_.push_back({window.PixelAt(160, 39), window.PixelAt(160, 40), window.PixelAt(160, 120),
                      window.PixelAt(160, 199), window.PixelAt(160, 200), window.PixelAt(0, 120),
                      window.PixelAt(319, 120), window.PixelAt(10, 10)});
    if (pullEachPicture_) pulled_.push_back(output_.Pull(pullFrames_));
    if (keyAfterPictures_ > 0 && shown_.size() == static_cast<size_t>(keyAfterPictures_)) {
      platform->HoldKey(kScanSpace);
    }
  }

  std::string path_;
  PullAudioOutput output_{44100};
  std::unique_ptr<SoundDevice> device_;
  SoundDevice* engineDevice_ = nullptr;
  std::vector<Shown> shown_;
  std::vector<std::vector<int16_t>> pulled_;
  bool pullEachPicture_ = false;
  uint32_t pullFrames_ = 1000;
  int keyAfterPictures_ = 0;
};

TEST_F(MoviePlayerTest, PlayMovieShowsEveryPictureAtTheFittedRectangle) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  PLAYMOVIE(path_.c_str());
  const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite, kGrey};
  ASSERT_EQ(shown_.size(), std::size(colours));
  for (size_t i = 0; i < shown_.size(); ++i) {
    SCOPED_TRACE(i);
    const Shown& s = shown_[i];
    // 80 x 40 on 320 x 240: four times as large, from row 40 to row 199.
    EXPECT_EQ(s.above, kBlack);
    EXPECT_TRUE(Near(s.top, colours[i])) << std::hex << s.top;
    EXPECT_TRUE(Near(s.middle, colours[i])) << std::hex << s.middle;
    EXPECT_TRUE(Near(s.bottom, colours[i])) << std::hex << s.bottom;
    EXPECT_EQ(s.below, kBlack);
    EXPECT_TRUE(Near(s.left, colours[i]));
    EXPECT_TRUE(Near(s.right, colours[i]));
  }
  // Half a second of movie took half a second of the clock.
  EXPECT_NEAR(platform->clock.sleptMilliseconds, 500, 5);
}

TEST_F(MoviePlayerTest, TheSoundTrackPlaysOnTheMixer) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  pullEachPicture_ = true;
  PLAYMOVIE(path_.c_str());
  ASSERT_EQ(pulled_.size(), 5u);
  for (const std::vector<int16_t>& block : pulled_) {
    // Well inside the track the level is the movie's own, on both sides.
    EXPECT_EQ(block[2 * 500], 8000);
    EXPECT_EQ(block[2 * 500 + 1], 8000);
  }
  // Once the movie has closed, the mixer is silent again.
  const std::vector<int16_t> after = output_.Pull(100);
  EXPECT_EQ(after[0], 0);
}

TEST_F(MoviePlayerTest, LoopMovieShowsThePicturesAgainUntilAKeyIsTyped) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  keyAfterPictures_ = 12;
  LOOPMOVIE(path_.c_str());
  ASSERT_GE(shown_.size(), 12u);
  EXPECT_LE(shown_.size(), 13u);
  const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite, kGrey};
  for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(Near(shown_[i].middle, colours[i % 5])) << i;
}

TEST_F(MoviePlayerTest, APlayerStopsAtTheEndAndStartsAgainOnlyFromTheStart) {
  ASSERT_TRUE(WriteMovie(path_, MovieShape{}));
  MediaWindow* movie = CreateMediaWindow(engineSettings.mainWindow, kMovieWindowStyle, path_.c_str());
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->SetTimeFormat("ms"), 0);
  EXPECT_NE(movie->SetTimeFormat("frames"), 0);
  EXPECT_EQ(movie->GetLength(), 500);
  MediaRect source;
  ASSERT_EQ(movie->GetSource(&source), 0);
  EXPECT_EQ(source.right, 80);
  EXPECT_EQ(source.bottom, 40);

  ASSERT_EQ(movie->Play(), 0);
  // Without a destination the picture keeps its own size at the top left.
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(Near(shown_[0].corner, kRed));
  EXPECT_EQ(shown_[0].middle, kBlack);
  platform->clock.AdvanceMilliseconds(250);
  EXPECT_EQ(movie->GetPosition(), 250);
  movie->Stop();
  platform->clock.AdvanceMilliseconds(1000);
  EXPECT_EQ(movie->GetPosition(), 250);
  movie->Play();
  platform->clock.AdvanceMilliseconds(1000);
  EXPECT_EQ(movie->GetPosition(), 500);
  const size_t pictures = shown_.size();
  movie->Play();
  platform->clock.AdvanceMilliseconds(100);
  EXPECT_EQ(movie->GetPosition(), 500);
  EXPECT_EQ(shown_.size(), pictures);
  EXPECT_EQ(movie->SeekToStart(), 0);
  EXPECT_EQ(movie->GetPosition(), 0);
  EXPECT_EQ(movie->GetLength(), 500);  // as measured when it opened
  movie->PutDestination(FitMovieRectangle(source, 320, 240));
  movie->Play();
  EXPECT_EQ(shown_.size(), pictures + 1);
  EXPECT_TRUE(Near(shown_.back().middle, kRed));
  CloseMediaWindow(movie);
}

TEST_F(MoviePlayerTest, AMovieWithoutSoundPlaysSilently) {
  MovieShape shape;
  shape.soundRate = 0;
  shape.colours = {kBlue, kWhite};
  ASSERT_TRUE(WriteMovie(path_, shape));
  pullEachPicture_ = true;
  PLAYMOVIE(path_.c_str());
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_TRUE(Near(shown_[1].middle, kWhite));
  EXPECT_EQ(pulled_[0][1000], 0);
}

TEST_F(MoviePlayerTest, AFileThatIsNoMovieOpensNoPlayer) {
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a movie", f);
  std::fclose(f);
  EXPECT_EQ(CreateMediaWindow(engineSettings.mainWindow, kMovieWindowStyle, path_.c_str()), nullptr);
  PLAYMOVIE(path_.c_str());
  EXPECT_TRUE(shown_.empty());
}

// The loudest sample of a block of interleaved stereo.
int32_t Peak(const std::vector<int16_t>& block) {
  int32_t peak = 0;
  for (int16_t sample : block) peak = std::max(peak, std::abs(int32_t{sample}));
  return peak;
}

struct MovieFormat {
  const char* name;
  EncodedMedia media;
};

void PrintTo(const MovieFormat& format, std::ostream* out) { *out << format.name; }

EncodedMedia LateSound() {
  EncodedMedia media{"mpeg", "mpeg1video", "mp2"};
  media.soundLagMs = 700;
  return media;
}

// Real formats made by FFmpeg's own encoders, and a program stream that
// stores the first sound well behind the first pictures (0.7 s, as the
// format allows): the sound is there from the first picture on, and again
// on every loop.
class MovieFormatTest : public MoviePlayerTest,
                        public ::testing::WithParamInterface<MovieFormat> {};

TEST_P(MovieFormatTest, EveryPictureOfAOneSecondMovieHasItsSound) {
  const MovieFormat& format = GetParam();
  const std::string missing = MissingEncoder(format.media);
  ASSERT_EQ(missing, "") << "FFmpeg has no such encoder";
  const std::string path = folder + "/" + format.name;
  ASSERT_TRUE(WriteEncodedMedia(path, format.media));
  pullEachPicture_ = true;
  pullFrames_ = 44100 / 25;     // one picture's time
  keyAfterPictures_ = 25 + 8;   // the whole second, then its start again
  LOOPMOVIE(path.c_str());
  ASSERT_GE(pulled_.size(), 33u);
  for (size_t i = 0; i < 33; ++i) EXPECT_GT(Peak(pulled_[i]), 2000) << "picture " << i;
}

INSTANTIATE_TEST_SUITE_P(RealFormats, MovieFormatTest,
                         ::testing::Values(MovieFormat{"movie.mpg", {"mpeg", "mpeg1video", "mp2"}},
                                           MovieFormat{"late.mpg", LateSound()},
                                           MovieFormat{"movie.avi", {"avi", "mpeg4", "libmp3lame"}}),
                         [](const ::testing::TestParamInfo<MovieFormat>& info) {
                           std::string name = info.param.name;
                           name[name.find('.')] = '_';
                           return name;
                         });

// A stretch of sound as heard: where it starts and ends on the movie's
// clock, and its level.
struct Heard {
  double startMs;
  double endMs;
  int16_t level;
};

std::ostream& operator<<(std::ostream& out, const std::vector<Heard>& heard) {
  for (const Heard& h : heard) out << "[" << h.startMs << ", " << h.endMs << ") at " << h.level << "; ";
  return out;
}

// The stretches of a capture at 44.1 kHz: each 10 ms taken as the nearest
// of the levels (or silence) by its loudest sample; a run of one such
// piece (an encoder's ringing at an edge) belongs to the run before.
std::vector<Heard> StretchesOf(const std::vector<int16_t>& stereo,
                               const std::vector<int16_t>& levels) {
  constexpr size_t kPiece = 441;
  std::vector<Heard> pieces;
  for (size_t at = 0; at + 2 * kPiece <= stereo.size(); at += 2 * kPiece) {
    int32_t peak = 0;
    for (size_t i = at; i < at + 2 * kPiece; ++i) peak = std::max(peak, std::abs(int32_t{stereo[i]}));
    int16_t nearest = 0;
    for (int16_t level : levels) {
      if (std::abs(peak - level) < std::abs(peak - nearest)) nearest = level;
    }
    const double ms = static_cast<double>(at / 2) / 44.1;
    pieces.push_back({ms, ms + 10, nearest});
  }
  std::vector<Heard> runs;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool alone = (i == 0 || pieces[i - 1].level != pieces[i].level) &&
                       (i + 1 == pieces.size() || pieces[i + 1].level != pieces[i].level);
    if (!runs.empty() && (alone || runs.back().level == pieces[i].level)) {
      runs.back().endMs = pieces[i].endMs;
    } else {
      runs.push_back(pieces[i]);
    }
  }
  std::erase_if(runs, [](const Heard& h) { return h.level == 0; });
  return runs;
}

constexpr int16_t kTone = 8192;  // the peak of a quarter-scale tone

// A movie whose sound lies where its time stamps put it, not where it was
// stored: three seconds of pictures at 25 a second and the sound in
// stretches.
struct TimedSound {
  const char* name;
  bool encoded;             // in a real format; else pictures and sound raw
  EncodedMedia media;       // when encoded
  MovieShape shape;         // when raw
  std::vector<Heard> heard;
  double endMs = 3000;      // the last picture's or the sound's, the later
};

void PrintTo(const TimedSound& movie, std::ostream* out) { *out << movie.name; }

// A movie played with the mixer's output pulled as the clock moves, from
// the first picture on: sample n is what plays n / 44.1 ms into the movie.
class MovieCaptureTest : public MoviePlayerTest {
 protected:
  void CaptureByTheClock() {
    platform->presentHook = [this](OffscreenWindow&) {
      if (presents_.empty()) firstPictureMs_ = platform->clock.NowMilliseconds();
      presents_.push_back(platform->clock.NowMilliseconds() - firstPictureMs_);
    };
    platform->clock.afterSleep = [this] {
      if (presents_.empty()) return;
      const double ms = platform->clock.NowMilliseconds() - firstPictureMs_;
      const auto due = static_cast<size_t>(std::llround(ms * 44.1));
      if (due <= captured_.size() / 2) return;
      const std::vector<int16_t> more = output_.Pull(static_cast<uint32_t>(due - captured_.size() / 2));
      captured_.insert(captured_.end(), more.begin(), more.end());
    };
  }

  // Plays the movie and hears its sound as the nearest of these levels.
  std::vector<Heard> PlayAndHear(const std::string& path, std::vector<int16_t> levels) {
    CaptureByTheClock();
    PLAYMOVIE(path.c_str());
    platform->clock.afterSleep = nullptr;
    return StretchesOf(captured_, levels);
  }

  double firstPictureMs_ = 0;
  std::vector<double> presents_;  // when each picture showed
  std::vector<int16_t> captured_;
};

class MovieSoundTimeTest : public MovieCaptureTest,
                           public ::testing::WithParamInterface<TimedSound> {};

TEST_P(MovieSoundTimeTest, SoundPlaysAtItsTimeStampsWithThePictures) {
  const TimedSound& movie = GetParam();
  const std::string path = folder + "/" + movie.name;
  if (movie.encoded) {
    const std::string missing = MissingEncoder(movie.media);
    ASSERT_EQ(missing, "") << "FFmpeg has no such encoder";
    ASSERT_TRUE(WriteEncodedMedia(path, movie.media));
  } else {
    ASSERT_TRUE(WriteMovie(path, movie.shape));
  }
  const std::vector<SoundPiece>& pieces = movie.encoded ? movie.media.soundPieces
                                                        : movie.shape.soundPieces;
  std::vector<int16_t> levels = {kTone};
  for (const SoundPiece& piece : pieces) levels.push_back(piece.level);
  const std::vector<Heard> heard = PlayAndHear(path, levels);

  // Every picture at its time, to the last; the movie ends with the last
  // of its pictures and sound, counted from its first picture.
  ASSERT_EQ(presents_.size(), 75u);
  EXPECT_NEAR(presents_.back(), 2960, 1);
  EXPECT_NEAR(static_cast<double>(captured_.size() / 2) / 44.1, movie.endMs, 40);
  // The sound's stretches where their stamps put them, within a picture.
  ASSERT_EQ(heard.size(), movie.heard.size()) << heard;
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_NEAR(heard[i].startMs, movie.heard[i].startMs, 40) << heard;
    EXPECT_NEAR(heard[i].endMs, movie.heard[i].endMs, 40) << heard;
    EXPECT_EQ(heard[i].level, movie.heard[i].level) << heard;
  }
}

TimedSound Encoded(const char* name, const char* container, const char* video, const char* audio,
                   std::vector<SoundPiece> pieces, std::vector<Heard> heard) {
  EncodedMedia media{container, video, audio};
  media.milliseconds = 3000;
  media.soundPieces = std::move(pieces);
  return {name, true, media, {}, std::move(heard)};
}

TimedSound Raw(const char* name, std::vector<SoundPiece> pieces, std::vector<Heard> heard) {
  MovieShape shape;
  shape.framesPerSecond = 25;
  shape.colours.assign(75, kGrey);
  shape.soundPieces = std::move(pieces);
  return {name, false, {}, shape, std::move(heard)};
}

// Sound that goes on a second past the last picture: the movie lasts until
// it ends.
TimedSound Tail(TimedSound movie) {
  movie.endMs = 4000;
  return movie;
}

// Stamps before 0 stored as they are.
TimedSound StoredBeforeZero(TimedSound movie) {
  movie.shape.stampsBeforeZero = true;
  return movie;
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, MovieSoundTimeTest,
    ::testing::Values(
        // Sound that starts 0.976 s after the first picture.
        Encoded("late.mpg", "mpeg", "mpeg1video", "mp2", {{976, 2024, kTone}}, {{976, 3000, kTone}}),
        Encoded("late.mp4", "mp4", "libx264", "aac", {{976, 2024, kTone}}, {{976, 3000, kTone}}),
        // A second with no sound at all in the middle.
        Encoded("hole.mpg", "mpeg", "mpeg1video", "mp2", {{0, 1000, kTone}, {2000, 1000, kTone}},
                {{0, 1000, kTone}, {2000, 3000, kTone}}),
        Encoded("hole.mp4", "mp4", "libx264", "aac", {{0, 1000, kTone}, {2000, 1000, kTone}},
                {{0, 1000, kTone}, {2000, 3000, kTone}}),
        // Sound from half a second before the first picture: that half
        // second is not heard.
        Raw("early.mkv", {{-500, 3000, 8000}}, {{0, 2500, 8000}}),
        // A second stretch stamped half a second into the first's last
        // packet: what was heard is not heard again.
        Raw("overlap.mkv", {{0, 1000, 8000}, {1000, 1000, 8000, 1000}, {1500, 1000, 4000}},
            {{0, 2000, 8000}, {2000, 2500, 4000}}),
        // Sound from 1.023 s before the first picture, stored there.
        StoredBeforeZero(Raw("before.mkv", {{-1023, 3000, 8000}}, {{0, 1977, 8000}})),
        Tail(Raw("tail.mkv", {{0, 4000, 8000}}, {{0, 4000, 8000}})),
        Tail(StoredBeforeZero(Raw("before_tail.mkv", {{-1023, 5023, 8000}}, {{0, 4000, 8000}}))),
        Tail(Encoded("tail.mpg", "mpeg", "mpeg1video", "mp2", {{0, 4000, kTone}}, {{0, 4000, kTone}})),
        Tail(Encoded("tail.mp4", "mp4", "libx264", "aac", {{0, 4000, kTone}}, {{0, 4000, kTone}}))),
    [](const ::testing::TestParamInfo<TimedSound>& info) {
      std::string name = info.param.name;
      name[name.find('.')] = '_';
      return name;
    });

// One side of a capture, on both sides.
std::vector<int16_t> SideOf(const std::vector<int16_t>& stereo, size_t side) {
  std::vector<int16_t> one(stereo.size());
  for (size_t i = side; i < stereo.size(); i += 2) one[i - side] = one[i - side + 1] = stereo[i];
  return one;
}

// Two recordings of a second joined as segments are, the second's stamps
// going on from the first's end, their sound in other shapes: the first
// at the tone's level, the second quieter; a stereo segment sounds on the
// left alone. (The stamps start at 1 s, so that the program stream's muxer
// shifts neither segment.)
struct JoinedSegments {
  const char* name;
  EncodedMedia first;
  EncodedMedia second;
  std::vector<Heard> left;
  std::vector<Heard> right;
};

void PrintTo(const JoinedSegments& movie, std::ostream* out) { *out << movie.name; }

constexpr int16_t kQuieter = 3000;

EncodedMedia Segment(const char* container, const char* audio, int32_t rate, int32_t channels,
                     int32_t bits, int32_t startMs) {
  EncodedMedia media{container, "mpeg1video", audio};
  media.width = 32;
  media.height = 16;
  media.soundRate = rate;
  media.channels = channels;
  media.rightLevel = 0;
  media.sampleBits = bits;
  media.startMs = startMs;
  media.soundPieces = {{0, 1000, startMs == 1000 ? kTone : kQuieter}};
  return media;
}

JoinedSegments Joined(const char* name, const char* container, const char* audio,
                      std::array<int32_t, 3> first, std::array<int32_t, 3> second) {
  JoinedSegments movie{name, Segment(container, audio, first[0], first[1], first[2], 1000),
                       Segment(container, audio, second[0], second[1], second[2], 2000),
                       {{0, 1000, kTone}, {1000, 2000, kQuieter}}, {}};
  if (first[1] == 1) movie.right.push_back({0, 1000, kTone});
  if (second[1] == 1) movie.right.push_back({1000, 2000, kQuieter});
  return movie;
}

class JoinedSegmentsTest : public MovieCaptureTest,
                           public ::testing::WithParamInterface<JoinedSegments> {};

TEST_P(JoinedSegmentsTest, EverySegmentIsHeardWholeInItsOwnShape) {
  const JoinedSegments& movie = GetParam();
  for (const EncodedMedia* media : {&movie.first, &movie.second}) {
    const std::string missing = MissingEncoder(*media);
    ASSERT_EQ(missing, "") << "FFmpeg has no " << missing << " encoder here";
  }
  const std::string first = folder + "/first", second = folder + "/second";
  const std::string path = folder + "/" + movie.name;
  ASSERT_TRUE(WriteEncodedMedia(first, movie.first));
  ASSERT_TRUE(WriteEncodedMedia(second, movie.second));
  ASSERT_TRUE(JoinFiles(path, {first, second}));

  CaptureByTheClock();
  PLAYMOVIE(path.c_str());
  platform->clock.afterSleep = nullptr;
  // A transport stream's last picture before the join may be lost: the
  // join breaks its packets' counters.
  EXPECT_GE(presents_.size(), 49u);
  EXPECT_LE(presents_.size(), 50u);
  EXPECT_NEAR(presents_.back(), 1960, 1);
  EXPECT_NEAR(static_cast<double>(captured_.size() / 2) / 44.1, 2000, 40);
  for (size_t side : {0u, 1u}) {
    SCOPED_TRACE(side == 0 ? "left" : "right");
    const std::vector<Heard> heard = StretchesOf(SideOf(captured_, side), {kTone, kQuieter});
    const std::vector<Heard>& expected = side == 0 ? movie.left : movie.right;
    ASSERT_EQ(heard.size(), expected.size()) << heard;
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_NEAR(heard[i].startMs, expected[i].startMs, 40) << heard;
      EXPECT_NEAR(heard[i].endMs, expected[i].endMs, 40) << heard;
      EXPECT_EQ(heard[i].level, expected[i].level) << heard;
    }
  }
}

// Rate, channels and bits of each segment's sound.
INSTANTIATE_TEST_SUITE_P(
    SoundChanges, JoinedSegmentsTest,
    ::testing::Values(
        Joined("stereo_then_mono.ts", "mpegts", "mp2", {44100, 2, 16}, {44100, 1, 16}),
        Joined("mono_then_stereo.ts", "mpegts", "mp2", {44100, 1, 16}, {44100, 2, 16}),
        Joined("rate_halved.ts", "mpegts", "mp2", {44100, 2, 16}, {22050, 2, 16}),
        Joined("bits_widened.mpg", "mpeg", "pcm_dvd", {48000, 1, 16}, {48000, 1, 32})),
    [](const ::testing::TestParamInfo<JoinedSegments>& info) {
      std::string name = info.param.name;
      name[name.find('.')] = '_';
      return name;
    });

// A program stream that stores each moment's sound 2.5 s of pictures later,
// further than pictures are read ahead to find it: what is not found in
// time is silent, and what is heard is heard at its own time, never late.
// The tone changes level every half second, so that each stretch heard
// tells where it belongs.
TEST_F(MovieCaptureTest, SoundFoundTooLateForItsTimeIsNotHeardLate) {
  EncodedMedia media{"mpeg", "mpeg1video", "mp2"};
  const std::string missing = MissingEncoder(media);
  ASSERT_EQ(missing, "") << "FFmpeg has no such encoder";
  constexpr int16_t kQuiet = 3000;
  media.milliseconds = 3000;
  media.soundLagMs = 2500;
  for (int32_t at = 0; at < 3000; at += 500) {
    media.soundPieces.push_back({at, 500, at % 1000 == 0 ? kTone : kQuiet});
  }
  const std::string path = folder + "/behind.mpg";
  ASSERT_TRUE(WriteEncodedMedia(path, media));
  const std::vector<Heard> heard = PlayAndHear(path, {kTone, kQuiet});

  ASSERT_EQ(presents_.size(), 75u);
  double heardMs = 0;
  for (const Heard& h : heard) {
    const auto middle = static_cast<size_t>((h.startMs + h.endMs) / 1000);  // in half seconds
    const SoundPiece& piece = media.soundPieces[std::min(middle, media.soundPieces.size() - 1)];
    EXPECT_EQ(h.level, piece.level) << heard;
    EXPECT_GE(h.startMs, piece.startMs - 40) << heard;
    EXPECT_LE(h.endMs, piece.startMs + piece.lengthMs + 40) << heard;
    heardMs += h.endMs - h.startMs;
  }
  // Once the pictures read ahead reach the end of the file, the rest of
  // the sound is found in time.
  EXPECT_GE(heardMs, 1000) << heard;
}

}  // namespace

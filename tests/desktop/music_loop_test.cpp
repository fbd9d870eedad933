// Music that loops on the desktop, heard through SDL's disk driver while
// the engine shows frames: a tune plays through in order and starts again
// where it really ends, with no silence of the engine's between, whether
// the mixer can tell its length (a MOD, told long) or not (MIDI).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "desktop/media/media_window.h"
#include "desktop/music_commands.h"
#include "tests/audio/support/captured_samples.h"
#include "tests/audio/support/heard_notes.h"
#include "tests/audio/support/tune_builder.h"
#include "tests/desktop/engine_fixture.h"

namespace {

constexpr int32_t kOutputRate = 44100;
constexpr uint64_t kHangGuardMs = 60000;
// A note's span may be off its length by the windows that tell it.
constexpr double kNoteToleranceMs = 50.0;
// A sample at least this loud is sound.
constexpr int16_t kAudible = 200;

struct LoopingTune {
  const char* file;
  std::vector<uint8_t> bytes;
  std::vector<double> pitchesHz;
  std::vector<std::string> names;
  double noteMs;
  // What the player answers for the piece's length (0: it cannot tell).
  int32_t toldLength;
  // The silence the mixer's own decoder leaves at its loop.
  double decoderGapMs;
};

void PrintTo(const LoopingTune& tune, std::ostream* out) { *out << tune.file; }

LoopingTune MidiCToA() {
  const std::vector<int32_t> keys = {60, 62, 64, 65, 67, 69};
  std::vector<double> pitches;
  for (int32_t key : keys) pitches.push_back(MidiKeyHz(key));
  return {"tune.mid", MidiTune(keys, 250), pitches, {"C", "D", "E", "F", "G", "A"}, 250.0, 0, 0.0};
}

// 1,600 ms, which the mixer tells as 2,000. Its decoder fades the last 100
// ms and pads its last block, of 1,024 frames (23 ms at most), with silence.
LoopingTune ModCToF() {
  const std::vector<int32_t> periods = {428, 381, 339, 320};
  std::vector<double> pitches;
  for (int32_t period : periods) pitches.push_back(ModPeriodHz(period));
  const double noteMs = kModRows / periods.size() * kModRowMs;
  return {"tune.mod", ModTune(periods), pitches, {"C", "D", "E", "F"}, noteMs, 2000, 23.3};
}

class MusicLoopTest : public EngineFixture, public ::testing::WithParamInterface<LoopingTune> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (HasFatalFailure()) return;
    output_ = folder + "/output.raw";
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    StartGameEngineQuietly();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
  }

  uint64_t CapturedFrames() const { return CapturedSampleCount(output_) / 2; }

  // Shows a frame, then waits until the output has caught up with the
  // engine's clock, so that the engine's time is the sound's.
  void ShowFrameInStep(uint64_t from, double startMs) {
    SHOWFRAME();
    const uint64_t guard = SDL_GetTicks64() + kHangGuardMs;
    while (MsFrom(from) < ELAPSEDMS() - startMs) {
      ASSERT_LT(SDL_GetTicks64(), guard) << "the output stopped";
      SDL_Delay(1);
    }
  }

  // Shows frames until the output holds ms of sound after its first
  // audible sample from `from` on; answers that sample's frame.
  uint64_t ShowFramesUntilHeard(uint64_t from, double ms) {
    const double startMs = ELAPSEDMS();
    uint64_t first = from;
    while (first == from || MsFrom(first) < ms) {
      ShowFrameInStep(from, startMs);
      if (HasFatalFailure()) return from;
      if (first == from) first = FirstAudibleFrame(from);
    }
    return first;
  }

  double MsFrom(uint64_t frame) const {
    const uint64_t captured = CapturedFrames();
    return captured > frame ? (captured - frame) * 1000.0 / kOutputRate : 0.0;
  }

  // The first frame from `from` on with a sample at least kAudible; `from`
  // while there is none.
  uint64_t FirstAudibleFrame(uint64_t from) const {
    const std::vector<int16_t> samples = OutputFrom(from);
    for (size_t i = 0; i < samples.size(); ++i) {
      if (std::abs(samples[i]) >= kAudible) return from + i / 2;
    }
    return from;
  }

  std::vector<int16_t> OutputFrom(uint64_t frame) const {
    return ReadCapturedSamples(output_, frame * 2);
  }

  std::string output_;
};

TEST_P(MusicLoopTest, ATunePlaysThroughInOrderAndLoopsWhereItEndsWithoutSilence) {
  const LoopingTune& tune = GetParam();
  const std::string path = folder + "/" + tune.file;
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(tune.bytes.data()), tune.bytes.size());
  }
  const size_t notes = tune.pitchesHz.size();
  const uint64_t from = CapturedFrames();
  PLAYMUSIC(path.c_str());
  MediaWindow* music = engineSettings.musicWindow;
  ASSERT_NE(music, nullptr) << "the mixer cannot play " << tune.file << " here";
  EXPECT_EQ(music->GetLength(), tune.toldLength);

  // A round, the loop and the start of the round after.
  const uint64_t first = ShowFramesUntilHeard(from, (notes + 2.5) * tune.noteMs);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<HeardSpan> heard = HearNotes(OutputFrom(first), kOutputRate, tune.pitchesHz);
  SCOPED_TRACE("heard: " + DescribeSpans(heard, tune.names));
  size_t played = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(i);
    if (heard[i].note == HeardSpan::kSilence) {
      ASSERT_LE(heard[i].ms, tune.decoderGapMs) << "a gap";
      continue;
    }
    ASSERT_EQ(heard[i].note, static_cast<int32_t>(played % notes));
    ++played;
    // None cut short, but the last, where the capture ends.
    if (i + 1 < heard.size()) {
      EXPECT_GE(heard[i].ms, tune.noteMs - kNoteToleranceMs);
    }
  }
  EXPECT_GE(played, notes + 2);
}

INSTANTIATE_TEST_SUITE_P(Tunes, MusicLoopTest, ::testing::Values(MidiCToA(), ModCToF()),
                         [](const ::testing::TestParamInfo<LoopingTune>& info) {
                           std::string name = info.param.file;
                           name[name.find('.')] = '_';
                           return name;
                         });

}  // namespace

// Handheld music heard through SDL's disk driver: a MIDI tune plays through
// in order and starts again by itself. Between the rounds lies the pause
// of the handheld's mixer, which the engine cannot shorten: SDL_mixer 1.2
// has its synthesizer play a MIDI piece once a start and starts it again
// only once the synthesizer says it has ended, which FluidSynth says when
// the last note has died away and two seconds more have passed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/music_commands.h"
#include "handheld/handheld_music.h"
#include "handheld/sound_device.h"
#include "tests/audio/support/captured_samples.h"
#include "tests/audio/support/heard_notes.h"
#include "tests/audio/support/tune_builder.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/leak_checker.h"

namespace {

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kNoteMs = 150;
// A note's span may be off its length by the windows that tell it.
constexpr double kNoteToleranceMs = 50.0;
// The mixer's pause between the rounds: the piano's last note fading
// (about a second, most of it too quiet to hear) and the two seconds after.
constexpr double kMixerPauseMs = 3200.0;
// A sample at least this loud is sound.
constexpr int16_t kAudible = 200;

// SDL_mixer 1.2 keeps a copy of the sound font's name that it never frees
// each time it loads MIDI music: what it takes then is not the engine's.
void PlayMidiMusic(const char* name) {
#ifdef QUORRAL_LEAK_CHECKER
  const __lsan::ScopedDisabler mixerLeaks;
#endif
  PLAYMUSIC(name);
}

class MusicRepeatTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    capture_ = Card("/capture.raw");
    // The disk driver writes a buffer of 256 frames every millisecond:
    // faster than it would play, each sample as mixed.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_EQ(device_.OpenSoundDevice(), 0) << SDL_GetError();
    engineSettings.soundDevice = &device_;
    engineSettings.musicArchive = &music_;
  }
  void TearDown() override {
    HALTMUSIC();
    device_.CloseSoundDevice();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    HandheldTest::TearDown();
  }

  size_t CapturedSamples() const { return CapturedSampleCount(capture_); }

  // Waits until the mixer has written ms of output after its first audible
  // sample; answers the output from that sample's frame on.
  std::vector<int16_t> HeardFor(double ms) {
    const auto wanted = static_cast<size_t>(ms * kOutputRate / 1000) * 2;
    size_t looked = 0;  // samples looked through for the first audible one
    std::optional<size_t> first;
    // The mixer's thread runs on; a guard against a hang only.
    for (int i = 0; i < 120000; ++i) {
      if (!first) {
        const std::vector<int16_t> more = ReadCapturedSamples(capture_, looked);
        const auto audible = std::find_if(more.begin(), more.end(),
                                          [](int16_t sample) { return std::abs(sample) >= kAudible; });
        if (audible != more.end()) {
          first = (looked + static_cast<size_t>(audible - more.begin())) / 2 * 2;
        }
        looked += more.size();
      }
      if (first && CapturedSamples() >= *first + wanted) return ReadCapturedSamples(capture_, *first);
      SDL_Delay(1);
    }
    ADD_FAILURE() << "the mixer's output stopped";
    return {};
  }

  std::string capture_;
  SoundDevice device_;
  PaketteArchive music_;
};

TEST_F(MusicRepeatTest, AMidiTunePlaysThroughInOrderAndStartsAgainAfterTheMixersPause) {
  const std::vector<int32_t> keys = {60, 62, 64, 65, 67, 69};
  const std::vector<uint8_t> tune = MidiTune(keys, kNoteMs);
  WriteCardFile("/mnt/sd/game/music/tune.mid", std::string(tune.begin(), tune.end()));
  std::vector<double> pitches;
  for (int32_t key : keys) pitches.push_back(MidiKeyHz(key));
  const size_t notes = keys.size();

  PlayMidiMusic("music/tune.mid");
  ASSERT_NE(CurrentMusic(), nullptr) << SDL_GetError();
  // A round, the pause and the start of the round after.
  const std::vector<int16_t> heard = HeardFor((notes + 2.5) * kNoteMs + kMixerPauseMs);
  ASSERT_FALSE(heard.empty());
  const std::vector<HeardSpan> spans = HearNotes(heard, kOutputRate, pitches);
  SCOPED_TRACE("heard: " + DescribeSpans(spans, {"C", "D", "E", "F", "G", "A"}));
  size_t played = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    SCOPED_TRACE(i);
    if (spans[i].note == HeardSpan::kSilence) {
      // Only between the rounds.
      ASSERT_EQ(played % notes, 0u);
      EXPECT_LE(spans[i].ms, kMixerPauseMs);
      continue;
    }
    ASSERT_EQ(spans[i].note, static_cast<int32_t>(played % notes));
    ++played;
    // None cut short but the last, where the capture ends.
    if (i + 1 < spans.size()) {
      EXPECT_GE(spans[i].ms, kNoteMs - kNoteToleranceMs);
    }
  }
  EXPECT_GE(played, notes + 2);
}

}  // namespace

// The SDL back ends on SDL's dummy and disk audio drivers: no sound card.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/engine_settings.h"
#include "desktop/media/music_player.h"
#include "desktop/music_commands.h"
#include "desktop/sound_commands.h"
#include "tests/audio/sound_fixture.h"

namespace {

// Waits, checking every few milliseconds, until done() or two seconds pass.
template <typename Done>
bool WaitFor(Done done) {
  const uint64_t deadline = SDL_GetTicks64() + 2000;
  while (!done()) {
    if (SDL_GetTicks64() > deadline) return false;
    SDL_Delay(2);
  }
  return true;
}

// The engine's sound device and slot table on the machine's (dummy) output.
class SdlSoundTest : public ::testing::Test {
 protected:
  void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

  void Open() {
    device_ = std::make_unique<SoundDevice>();
    ASSERT_EQ(device_->OpenSoundDevice(SoundFixture::Window()), 1);
    engineSettings.soundDevice = device_.get();
    engineSettings.soundSlots = slots_;
  }

  void TearDown() override {
    for (SoundSlot& slot : slots_) slot.FreeSoundSlot();
    if (device_) device_->CloseSoundDevice();
    engineSettings.soundSlots = nullptr;
    engineSettings.soundDevice = nullptr;
  }

  std::unique_ptr<SoundDevice> device_;
  SoundSlot slots_[kSoundSlotCount];
};

TEST_F(SdlSoundTest, AnEffectReportsPlayingForItsLength) {
  UseDriver("dummy");
  Open();
  TempFile file("sdl_effect");
  SoundFixture::WriteConstant(file, 4410, 1000, 22050);  // 200 ms
  LOADEFFECT(file.CPath(), 1, 1);
  const uint64_t start = SDL_GetTicks64();
  ASSERT_EQ(PLAYEFFECT(1, 0, 1), 256);
  ASSERT_TRUE(WaitFor([] { return EFFECTPLAYING(256) == 0; }));
  const uint64_t played = SDL_GetTicks64() - start;
  // The output mixes a block ahead of the clock, at most 1024 frames (23 ms).
  EXPECT_GE(played, 200u - 24u);
  EXPECT_EQ(PLAYEFFECT(1, 0, 1), 256);
}

TEST_F(SdlSoundTest, TheOutputHoldsTheEffectAtItsGainAndPanForExactlyItsFrames) {
  TempFile raw("sdl_disk_output");
  setenv("SDL_DISKAUDIOFILE", raw.CPath(), 1);
  UseDriver("disk");
  Open();
  TempFile file("sdl_disk_effect");
  SoundFixture::WriteConstant(file, 2205, 16000);  // 50 ms at the output's own rate
  LOADEFFECT(file.CPath(), 2, 1);
  ASSERT_EQ(PLAYEFFECT(2, -0.2, 0.9), 512);
  ASSERT_TRUE(WaitFor([] { return EFFECTPLAYING(512) == 0; }));
  device_->CloseSoundDevice();  // flushes and closes the file

  std::ifstream in(raw.Path(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
  const size_t frames = bytes.size() / 4;
  size_t first = 0;
  while (first < frames && samples[2 * first] == 0) ++first;
  size_t last = first;
  while (last < frames && samples[2 * last] != 0) ++last;
  ASSERT_LT(first, frames);
  EXPECT_EQ(last - first, 2205u);
  EXPECT_NEAR(samples[2 * first], 16000 * 0.316228, 0.5);      // -10 dB
  EXPECT_NEAR(samples[2 * first + 1], 16000 * 0.0316228, 0.5);  // and 20 dB less on the right
}

class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WaveShape shape;
    shape.rate = 22050;
    file_.Write(WaveBuilder::Build(shape, WaveBuilder::Constant16(6615, 1, 100)));  // 300 ms
    player_ = MusicPlayer::Open(file_.CPath());
    ASSERT_NE(player_, nullptr);
  }
  void TearDown() override { CloseMediaWindow(player_); }

  TempFile file_{"music_player"};
  MusicPlayer* player_ = nullptr;
};

TEST_F(MusicPlayerTest, LengthPositionStopSeekAndTheEnd) {
  EXPECT_EQ(player_->SetTimeFormat("ms"), 0);
  EXPECT_NE(player_->SetTimeFormat("frames"), 0);
  EXPECT_EQ(player_->GetLength(), 300);
  EXPECT_EQ(player_->GetStart(), 0);
  EXPECT_EQ(player_->GetPosition(), 0);

  ASSERT_EQ(player_->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return player_->GetPosition() > 50; }));
  ASSERT_EQ(player_->Stop(), 0);
  const int32_t stoppedAt = player_->GetPosition();
  SDL_Delay(30);
  EXPECT_EQ(player_->GetPosition(), stoppedAt);
  EXPECT_EQ(player_->SeekToStart(), 0);
  EXPECT_EQ(player_->GetPosition(), 0);

  ASSERT_EQ(player_->Play(), 0);
  ASSERT_TRUE(WaitFor([&] { return !Mix_PlayingMusic(); }));
  EXPECT_EQ(player_->GetPosition(), 300);
  // At the end, play plays nothing until a seek to the start.
  ASSERT_EQ(player_->Play(), 0);
  EXPECT_EQ(player_->GetPosition(), 300);
  EXPECT_FALSE(Mix_PlayingMusic());
  player_->SeekToStart();
  ASSERT_EQ(player_->Play(), 0);
  EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(MusicPlayerTest, ARepeatingPlayGoesOnFromTheStartAtEachEnd) {
  ASSERT_EQ(player_->PlayRepeating(), 0);
  // Only a new round brings the position back.
  int32_t last = 0;
  ASSERT_TRUE(WaitFor([&] {
    const int32_t now = player_->GetPosition();
    const bool wrapped = now < last;
    last = now;
    return wrapped;
  }));
  EXPECT_TRUE(Mix_PlayingMusic());

  // Played once to its end, it plays on only when asked to repeat.
  player_->SeekToStart();
  ASSERT_EQ(player_->Play(), 0);
  ASSERT_TRUE(WaitFor([] { return !Mix_PlayingMusic(); }));
  ASSERT_EQ(player_->Play(), 0);
  EXPECT_FALSE(Mix_PlayingMusic());
  ASSERT_EQ(player_->PlayRepeating(), 0);
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_LT(player_->GetPosition(), 300);
}

TEST_F(MusicPlayerTest, VolumeFollowsTheLevel) {
  EXPECT_EQ(MusicPlayer::MixerVolume(1000), 128);
  EXPECT_EQ(MusicPlayer::MixerVolume(500), 64);
  EXPECT_EQ(MusicPlayer::MixerVolume(1500), 128);
  EXPECT_EQ(MusicPlayer::MixerVolume(-99), 0);
  player_->SetVolume(250);
  ASSERT_EQ(player_->Play(), 0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 32);
  player_->SetVolume(750);
  EXPECT_EQ(Mix_VolumeMusic(-1), 96);
  MediaRect rect{1, 2, 3, 4};
  EXPECT_NE(player_->GetSource(&rect), 0);
  EXPECT_EQ(rect.right, 0);
}

TEST_F(MusicPlayerTest, MusicAndEffectsShareTheDevice) {
  SoundDevice device;
  ASSERT_EQ(device.OpenSoundDevice(SoundFixture::Window()), 1);
  TempFile file("shared_effect");
  SoundFixture::WriteConstant(file, 4410, 500);  // 100 ms
  SoundSlot slot;
  ASSERT_EQ(slot.LoadSoundSlot(&device, file.CPath(), 1), 1);
  ASSERT_EQ(player_->Play(), 0);
  ASSERT_EQ(slot.PlaySoundSlot(0, 100, 0), 0);
  CloseMediaWindow(player_);  // the effects play on
  player_ = nullptr;
  ASSERT_TRUE(WaitFor([&] { return slot.IsSoundPlaying(0) == 0; }));
  slot.FreeSoundSlot();
  device.CloseSoundDevice();

  // And music plays on its own again afterwards.
  player_ = MusicPlayer::Open(file_.CPath());
  ASSERT_NE(player_, nullptr);
  ASSERT_EQ(player_->Play(), 0);
  EXPECT_TRUE(WaitFor([&] { return player_->GetPosition() > 0; }));
}

// The media window opens music by the engine's file names: either
// separator, the last name in any case.
TEST(MusicPlayerOpen, OpensEngineFileNames) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempFile file("Music_Case");
  file.Write(WaveBuilder::Build(WaveShape{}, WaveBuilder::Constant16(441, 1, 100)));
  std::string name = file.Path();
  for (size_t i = name.rfind('/') + 1; i < name.size(); ++i) name[i] = std::toupper(name[i]);
  for (char& c : name) c = c == '/' ? '\\' : c;
  MediaWindow* music = CreateMediaWindow(nullptr, kMusicWindowStyle, name.c_str());
  EXPECT_NE(music, nullptr);
  CloseMediaWindow(music);
}

TEST(MusicPlayerOpen, FailsForFilesItCannotPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(MusicPlayer::Open("no/such/music.ogg"), nullptr);
  TempFile junk("music_junk");
  junk.Write({'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
  EXPECT_EQ(MusicPlayer::Open(junk.CPath()), nullptr);
  EXPECT_EQ(MusicPlayer::Open(nullptr), nullptr);
  EXPECT_EQ(CreateMediaWindow(nullptr, kMovieWindowStyle, junk.CPath()), nullptr);
}

// The library reads a WAV or AIFF file's header itself and trusts it: 0
// channels (or 256, which its 8-bit field holds as 0) divide by zero, a
// rate of 1 Hz hangs it. Such headers are refused before it sees them.
std::vector<std::pair<const char*, std::vector<uint8_t>>> HeadersTheLibraryCannotTake() {
  auto wave = [](uint16_t channels, uint32_t rate) {
    WaveShape shape;
    shape.channels = channels;
    shape.rate = rate;
    return WaveBuilder::Build(shape, WaveBuilder::Constant16(441, 2, 100));
  };
  return {{"no channels", wave(0, 44100)},      {"256 channels", wave(256, 44100)},
          {"1 Hz", wave(1, 1)},                  {"AIFF, no channels", BuildAiff(0, 44100, 16, 441)},
          {"AIFF, 256 channels", BuildAiff(256, 44100, 16, 441)}, {"AIFF, 1 Hz", BuildAiff(1, 1, 16, 441)}};
}

TEST(MusicPlayerOpen, RefusesHeadersItsLibraryCannotTake) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const auto& [name, bytes] : HeadersTheLibraryCannotTake()) {
    SCOPED_TRACE(name);
    TempFile file("music_header");
    file.Write(bytes);
    EXPECT_EQ(MusicPlayer::Open(file.CPath()), nullptr);
  }
  // What it plays, it is still handed: low and high rates, more channels,
  // AIFF.
  WaveShape six;
  six.channels = 6;
  WaveShape low;
  low.rate = 8000;
  const std::vector<uint8_t> playable[] = {
      WaveBuilder::Build(six, WaveBuilder::Constant16(441, 6, 100)),
      WaveBuilder::Build(low, WaveBuilder::Constant16(800, 1, 100)),
      BuildAiff(2, 96000, 16, 960)};
  for (const std::vector<uint8_t>& bytes : playable) {
    TempFile file("music_playable");
    file.Write(bytes);
    MusicPlayer* player = MusicPlayer::Open(file.CPath());
    EXPECT_NE(player, nullptr);
    CloseMediaWindow(player);
  }
}

TEST(MusicCommandsOnTheLibrary, MusicOfAHeaderTheLibraryCannotTakeIsNoneAndTheProgramGoesOn) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempFile bad("music_bad");
  bad.Write(HeadersTheLibraryCannotTake().front().second);
  PLAYMUSIC(bad.CPath());
  EXPECT_EQ(engineSettings.musicWindow, nullptr);
  TempFile good("music_good");
  good.Write(WaveBuilder::Build(WaveShape{}, WaveBuilder::Constant16(4410, 1, 100)));
  PLAYMUSIC(good.CPath());
  EXPECT_NE(engineSettings.musicWindow, nullptr);
  HALTMUSIC();
  FreeMusicFileName();
}

}  // namespace

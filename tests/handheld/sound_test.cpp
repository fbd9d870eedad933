#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>
#include <utility>

#include "core/basic_string.h"
#include "core/engine_settings.h"
#include "core/file_system_commands.h"
#include "core/pakette_archive.h"
#include "core/system_files.h"
#include "desktop/music_commands.h"
#include "desktop/sound_commands.h"
#include "handheld/handheld_music.h"
#include "handheld/sound_device.h"
#include "handheld/sound_slot.h"
#include "handheld/system/handheld_files.h"
#include "tests/audio/coded_waves.h"
#include "tests/audio/midi_files.h"
#include "tests/audio/odd_wave_files.h"
#include "tests/audio/support/captured_samples.h"
#include "tests/audio/wave_builder.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/leak_checker.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/pipe_partner.h"

namespace {

// When a test asks, the mixer's thread mixes between a piece's start and the
// engine's next call, as it may at any time: this binary's Mix_PlayMusic
// stands in for the mixer's and waits for its passes before it returns.
std::atomic<bool> mixAfterMusicStarts{false};
std::atomic<int> mixesDone{0};

void CountMix(void*, Uint8*, int) { ++mixesDone; }

}  // namespace

extern "C" int Mix_PlayMusic(Mix_Music* music, int loops) {
  using Play = int (*)(Mix_Music*, int);
  static const auto play = reinterpret_cast<Play>(dlsym(RTLD_NEXT, "Mix_PlayMusic"));
  if (!mixAfterMusicStarts) return play(music, loops);
  Mix_SetPostMix(CountMix, nullptr);
  const int from = mixesDone;
  const int started = play(music, loops);
  // Two passes: the first may have begun before the start. The count of
  // looks guards against a hang only.
  for (int looks = 0; started == 0 && looks < 20000 && mixesDone < from + 2; ++looks) SDL_Delay(1);
  Mix_SetPostMix(nullptr, nullptr);
  return started;
}

namespace {

// ms milliseconds of a quiet tone at 44100 Hz, mono.
std::string Wave(int ms = 30) {
  std::vector<uint8_t> samples(static_cast<size_t>(44100 * ms / 1000 * 2), 0);
  for (size_t i = 0; i < samples.size(); i += 2) samples[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> file = WaveBuilder::Build(WaveShape{}, samples);
  return std::string(file.begin(), file.end());
}

int PlayingChannels() { return Mix_Playing(-1); }

// Mixing runs on SDL's thread in real time: wait for the mixer to finish.
void WaitUntilSilent() {
  for (int i = 0; i < 200 && PlayingChannels() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class SoundTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    ASSERT_EQ(device_.OpenSoundDevice(), 0) << SDL_GetError();
    engineSettings.soundDevice = &device_;
    engineSettings.soundSlots = slots_;
    engineSettings.mediaArchive = &media_;
    engineSettings.musicArchive = &music_;
    WriteCardFile("/mnt/sd/game/sounds/hit.wav", Wave());
    // Long enough to be playing still whatever the machine's load.
    WriteCardFile("/mnt/sd/game/sounds/long.wav", Wave(2000));
  }
  void TearDown() override {
    HALTMUSIC();
    for (SoundSlot& slot : slots_) slot.FreeSoundSlot();
    device_.CloseSoundDevice();
    HandheldTest::TearDown();
  }

  SoundDevice device_;
  SoundSlotTable slots_;
  PaketteArchive media_;
  PaketteArchive music_;
};

TEST_F(SoundTest, TheMixerIsTheHandheldsOwn) {
  EXPECT_EQ(SDL_Linked_Version()->major, 1);
  EXPECT_EQ(Mix_Linked_Version()->major, 1);
  EXPECT_EQ(Mix_AllocateChannels(-1), 8);
}

TEST_F(SoundTest, PlayingAnEffectNamesItsSlotAndChannel) {
  LOADEFFECT("sounds/hit.wav", 3, 1);
  const double handle = PLAYEFFECT(3, 0, 0.5);
  ASSERT_GE(handle, 768);
  EXPECT_LT(handle, 768 + 8);
  EXPECT_EQ(Mix_VolumeChunk(slots_[3].chunk, -1), 64);
  EXPECT_EQ(EFFECTPLAYING(handle), 1);
  WaitUntilSilent();
  EXPECT_EQ(EFFECTPLAYING(handle), 0);

  struct Case {
    double volume;
    int chunkVolume;
  } volumes[] = {{1.5, 128}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0.25, 32}};
  for (const Case& c : volumes) {
    PLAYEFFECT(3, 0, c.volume);
    EXPECT_EQ(Mix_VolumeChunk(slots_[3].chunk, -1), c.chunkVolume) << c.volume;
    WaitUntilSilent();
  }
  LOADEFFECT("sounds/hit.wav", 300, 1);  // slot 127
  const double top = PLAYEFFECT(200, 0, 1);
  EXPECT_GE(top, 127 * 256);
  EXPECT_EQ(PLAYEFFECT(-1, 0, 1), -1);  // no slot below 0
  LOADEFFECT("sounds/hit.wav", -5, 1);
  EXPECT_EQ(PLAYEFFECT(5, 0, 1), -1);   // empty
}

TEST_F(SoundTest, ABackgroundSoundStartedEveryFrameLeavesRoomForTheHit) {
  LOADEFFECT("sounds/long.wav", 1, 1);
  LOADEFFECT("sounds/long.wav", 100, 1);
  const double background = PLAYEFFECT(1, 0, 1);
  ASSERT_GE(background, 256);
  for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(PLAYEFFECT(1, 0, 1), -1);
  EXPECT_EQ(PlayingChannels(), 1);
  const double hit = PLAYEFFECT(100, 0, 1);
  ASSERT_GE(hit, 100 * 256);
  EXPECT_EQ(EFFECTPLAYING(hit), 1);
  EXPECT_EQ(PlayingChannels(), 2);
  // Channel 0 plays slot 1's sound, not slot 100's.
  const int32_t backgroundChannel = static_cast<int32_t>(background) % 256;
  EXPECT_EQ(slots_[100].IsSoundPlaying(backgroundChannel), 0);
  EXPECT_EQ(EFFECTPLAYING(100 * 256 + backgroundChannel), 0);
  STOPALLEFFECTS();
}

TEST_F(SoundTest, CopiesPlayOnChannelsOfTheirOwnInTurn) {
  LOADEFFECT("sounds/long.wav", 2, 2);
  const double first = PLAYEFFECT(2, 0, 1);
  const double second = PLAYEFFECT(2, 0, 1);
  ASSERT_GE(first, 512);
  ASSERT_GE(second, 512);
  EXPECT_NE(first, second);
  EXPECT_EQ(PlayingChannels(), 2);
  // The first copy again: started over on its own channel.
  EXPECT_EQ(PLAYEFFECT(2, 0, 1), first);
  EXPECT_EQ(PlayingChannels(), 2);
  STOPALLEFFECTS();
  EXPECT_EQ(PlayingChannels(), 0);
}

TEST_F(SoundTest, AnEffectThatCannotBeLoadedLeavesAnEmptySlot) {
  StartCapture();
  LOADEFFECT("sounds/missing.wav", 4, 1);
  EndCapture();
  EXPECT_EQ(slots_[4].chunk, nullptr);
  EXPECT_EQ(PLAYEFFECT(4, 0, 1), -1);
  // The effect loader opens its name as given: no look-up of the case.
  WriteCardFile("/mnt/sd/game/sounds/UPPER.WAV", Wave());
  slots_[5].LoadSoundSlot(&device_, "sounds/upper.wav", 1);
  EXPECT_EQ(slots_[5].chunk, nullptr);
}

TEST_F(SoundTest, MusicLevelsSaturateAndRepeatOnlyWhenChanged) {
  SETMUSICLEVEL(0.5);
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  Mix_VolumeMusic(10);
  SETMUSICLEVEL(0.5);  // the same level: nothing sent
  EXPECT_EQ(Mix_VolumeMusic(-1), 10);
  SETMUSICLEVEL(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  SETMUSICLEVEL(1e300);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);

  StartCapture();
  PLAYMUSIC("music/none.ogg");  // neither a file nor in an archive
  const std::string printed = EndCapture();
  EXPECT_EQ(printed.find("PLAYMUSIC:"), std::string::npos);
  EXPECT_EQ(CurrentMusic(), nullptr);
  EXPECT_EQ(LastMusicLevel(), -1);

  WriteCardFile("/mnt/sd/game/music/tune.wav", Wave());
  StartCapture();
  PLAYMUSIC("music/TUNE.wav");  // found in its folder ignoring case
  EndCapture();
  EXPECT_NE(CurrentMusic(), nullptr);
  EXPECT_EQ(LastMusicLevel(), 1);
  SETMUSICLEVEL(1);  // already 1
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
  HALTMUSIC();
  EXPECT_EQ(CurrentMusic(), nullptr);
}

// Music holds its file while it plays: another program's copy onto it goes
// only by a rename, which leaves the music the old bytes whole, and onto a
// file with a second name (only a write in place keeps it) it is refused
// and says so.
TEST_F(SoundTest, MusicHoldsItsFileWhileItPlays) {
  WriteCardFile("/mnt/sd/game/source.dat", "another program's copy");
  const std::string file = Card("/mnt/sd/game/music/tune.wav");
  const std::string second = Card("/mnt/sd/game/music/tune.second");
  for (const bool secondName : {false, true}) {
    WriteCardFile("/mnt/sd/game/music/tune.wav", Wave(2000));
    std::filesystem::remove(second);
    if (secondName) std::filesystem::create_hard_link(file, second);
    const std::string old = ReadCardFile("/mnt/sd/game/music/tune.wav");
    const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    StartCapture();
    PLAYMUSIC("music/tune.wav");
    EndCapture();
    ASSERT_NE(CurrentMusic(), nullptr);
    const OrdinaryUserRun copy = RunAsUser(
        geteuid(), getegid(),
        [] {
          engineSettings.errorCode = 0;
          FILECOPY(BasicString("source.dat"), BasicString("music/tune.wav"));
          return std::to_string(static_cast<int>(engineSettings.errorCode));
        },
        ChildOutputPath());
    ASSERT_TRUE(copy.ran) << copy.why;
    EXPECT_EQ(copy.answer, secondName ? "3" : "0") << secondName;
    std::string bytes(old.size() + 1, '\0');
    bytes.resize(
        static_cast<size_t>(std::max<ssize_t>(0, pread(held, bytes.data(), bytes.size(), 0))));
    EXPECT_EQ(bytes == old, true) << secondName;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/music/tune.wav") == old, secondName);
    HALTMUSIC();
    close(held);
  }
}

}  // namespace

namespace {

// ms milliseconds of 16-bit mono at rate, every sample value.
std::vector<uint8_t> Constant16Wave(uint32_t rate, int16_t value, int ms = 500) {
  WaveShape shape;
  shape.rate = rate;
  return WaveBuilder::Build(shape, WaveBuilder::Constant16(rate * ms / 1000, 1, value));
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A Creative voice file of 8-bit mono samples at the rate its one byte
// tells (1,000,000 / (256 - rateByte) Hz): one block of sound, then the
// terminator.
std::vector<uint8_t> VocFile(size_t samples, uint8_t rateByte) {
  const char* mark = "Creative Voice File\x1A";
  std::vector<uint8_t> file(mark, mark + 20);
  file.insert(file.end(), {26, 0, 0x0A, 0x01, 0x29, 0x11});
  const size_t size = samples + 2;
  file.insert(file.end(), {1, uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), rateByte, 0});
  for (size_t i = 0; i < samples; ++i) file.push_back(i / 10 % 2 ? 200 : 56);
  file.push_back(0);
  return file;
}

// VOC effects go to the mixer's loader, which converts them: they load and
// play from 3,922 Hz to 1 MHz (the lowest rate of the format, 3,906 Hz,
// that loader takes for none and refuses).
TEST_F(SoundTest, VocEffectsLoadAndPlay) {
  for (uint8_t rateByte : {1, 6, 131, 165, 210, 233, 255}) {
    SCOPED_TRACE(rateByte);
    WriteCardFile("/mnt/sd/game/sounds/beep.voc", Text(VocFile(800, rateByte)));
    LOADEFFECT("sounds/beep.voc", 4, 1);
    ASSERT_NE(slots_[4].chunk, nullptr);
    EXPECT_GT(slots_[4].chunk->alen, 0u);
    EXPECT_GE(PLAYEFFECT(4, 0, 1), 4 * 256);
  }
}

struct RefusedFile {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;
};

// Files whose headers SDL_mixer 1.2 trusts and then crashes, overruns its
// heap or hangs on, as an effect or as music; FLAC, whose decoder it
// cannot run safely; and a MIDI file in a RIFF, which it plays as silence.
std::vector<RefusedFile> FilesTheMixerMayNotTake() {
  auto wave = [](void (*change)(WaveShape&)) {
    WaveShape shape;
    change(shape);
    return WaveBuilder::Build(shape, WaveBuilder::Constant16(441, 2, 1000));
  };
  return {
      {"none.wav", wave([](WaveShape& s) { s.channels = 0; }), "no channels"},
      {"rate0.wav", wave([](WaveShape& s) { s.rate = 0; }), "sample rate too low"},
      {"rate1.wav", wave([](WaveShape& s) { s.rate = 1; }), "sample rate too low"},
      {"huge.wav", wave([](WaveShape& s) { s.rate = 0x80000000; }), "sample rate too high"},
      {"wide.wav", wave([](WaveShape& s) { s.channels = 256; }), "too many channels"},
      {"none.aiff", BuildAiff(0, 44100, 16, 441), "no channels"},
      {"wide.aiff", BuildAiff(256, 44100, 16, 441), "too many channels"},
      {"text.wav", {'h', 'e', 'l', 'l', 'o'}, "no kind of sound this machine plays"},
      {"tune.flac", FlacHeader(), "FLAC does not play on this machine"},
      {"flac.ogg", FlacHeader(), "FLAC does not play on this machine"},
      {"tune.mid", RiffMidi(), "RIFF MIDI does not play on this machine"},
      // The decoders keep two channels' state.
      {"ima3.wav", CodedFile(0x11, 4, 36, std::vector<uint8_t>(72, 0x17), 3),
       "a coding the engine does not convert"},
      {"ms3.wav", CodedFile(2, 4, 30, std::vector<uint8_t>(60, 0x17), 3),
       "a coding the engine does not convert"},
      // The synthesizer starts such a piece again at once, without end:
      // the handheld's mixer once a buffer, the desktop's for good.
      {"empty.mid", MidiOfNoTime(), "no samples"},
      {"bad.mid", MidiItCannotRead(), "bad MIDI file"},
  };
}

TEST_F(SoundTest, FilesTheMixerMayNotTakeAreRefusedAndTheProgramGoesOn) {
  for (const RefusedFile& refused : FilesTheMixerMayNotTake()) {
    SCOPED_TRACE(refused.name);
    const std::string name = refused.name;
    WriteCardFile("/mnt/sd/game/sounds/" + name, Text(refused.bytes));
    WriteCardFile("/mnt/sd/game/music/" + name, Text(refused.bytes));
    LOADEFFECT(("sounds/" + name).c_str(), 6, 1);
    EXPECT_EQ(slots_[6].chunk, nullptr);
    EXPECT_EQ(PLAYEFFECT(6, 0, 1), -1);
    StartCapture();
    PLAYMUSIC(("music/" + name).c_str());
    EXPECT_EQ(EndCapture(), "PLAYMUSIC:\nmusic/" + name + ": " + refused.reason + "\n");
    EXPECT_EQ(CurrentMusic(), nullptr);
  }
  LOADEFFECT("sounds/hit.wav", 6, 1);
  EXPECT_GE(PLAYEFFECT(6, 0, 1), 6 * 256);
  WriteCardFile("/mnt/sd/game/music/tune.wav", Wave(200));
  PLAYMUSIC("music/tune.wav");
  EXPECT_NE(CurrentMusic(), nullptr);
  EXPECT_EQ(Mix_PlayingMusic(), 1);
}

// WAVs whose headers the mixer reads otherwise than a walk of their chunks
// (it crashed on some, freed memory twice or asked for gigabytes on
// others): each plays what it holds, as an effect and as music, or is
// refused as both.
TEST_F(SoundTest, OddWavesPlayWhatTheyHoldOrAreRefused) {
  for (const OddWave& odd : OddWaves()) {
    SCOPED_TRACE(odd.name);
    WriteCardFile("/mnt/sd/game/sounds/odd.wav", Text(odd.bytes));
    WriteCardFile("/mnt/sd/game/music/odd.wav", Text(odd.bytes));
    LOADEFFECT("sounds/odd.wav", 6, 1);
    EXPECT_EQ(slots_[6].chunk != nullptr, odd.plays);
    StartCapture();
    PLAYMUSIC("music/odd.wav");
    const std::string printed = EndCapture();
    EXPECT_EQ(CurrentMusic() != nullptr, odd.plays) << printed;
    if (odd.plays) {
      EXPECT_EQ(Mix_PlayingMusic(), 1);
    }
    HALTMUSIC();
  }
}

// The process's peak of address space, in bytes (VmPeak): an allocation
// raises it even if never touched.
int64_t AddressSpacePeak() {
  // Every thread on the one arena: the mixer's thread taking its first bytes
  // in a measured stretch would have glibc reserve 128 MB of address space
  // for a new arena, which no load asked for.
  mallopt(M_ARENA_MAX, 1);
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long long kilobytes = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmPeak: %lld", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes * 1024;
}

// Sizes a file claims far past its end reach no library: SDL asked for
// 2.2 GB and 566 MB for these, which a 32-bit device cannot give.
TEST_F(SoundTest, SizeClaimsPastTheFileAskForNoMemory) {
  for (const std::vector<uint8_t>& bytes : {BadAlignClaimingMuch(), ImaAdpcmClaimingMuch()}) {
    WriteCardFile("/mnt/sd/game/sounds/claim.wav", Text(bytes));
    WriteCardFile("/mnt/sd/game/music/claim.wav", Text(bytes));
    const int64_t before = AddressSpacePeak();
    ASSERT_GT(before, 0);
    LOADEFFECT("sounds/claim.wav", 6, 1);
    StartCapture();
    PLAYMUSIC("music/claim.wav");
    EndCapture();
    HALTMUSIC();
    EXPECT_LT(AddressSpacePeak() - before, int64_t{64} << 20);
  }
}

// Each coding the engine converts plays as its samples (at the mixer's own
// rate, each as it is, on both sides): before, the mixer's loader refused
// A-law, mu-law, floating point and 24 and 32-bit samples.
TEST_F(SoundTest, EachCodingPlaysAsItsSamples) {
  std::vector<CodedWave> codings = CodedWaves();
  for (CodedWave& aiff : CodedWalkedFiles()) codings.push_back(aiff);
  for (const CodedWave& coded : codings) {
    SCOPED_TRACE(coded.name);
    WriteCardFile("/mnt/sd/game/sounds/coded.wav", Text(coded.bytes));
    LOADEFFECT("sounds/coded.wav", 9, 1);
    const Mix_Chunk* chunk = slots_[9].chunk;
    ASSERT_NE(chunk, nullptr);
    const std::vector<int16_t> stereo = coded.HeardInStereo();
    ASSERT_EQ(chunk->alen, stereo.size() * 2);
    const auto* played = reinterpret_cast<const int16_t*>(chunk->abuf);
    EXPECT_EQ(FirstDifference(std::vector<int16_t>(played, played + stereo.size()), stereo), "");
  }
}

// What an effect would take converted is held to 64 MiB before anything is
// asked: 400 KB at 100 Hz, 4,000 s, would be 706 MB at the mixer's rate.
// A data chunk claiming more than the file plays what the file holds.
TEST_F(SoundTest, AnEffectIsHeldToTheCapAndToItsFile) {
  WaveShape shape;
  shape.rate = 100;
  shape.bits = 8;
  WriteCardFile("/mnt/sd/game/sounds/long.wav",
                Text(WaveBuilder::Build(shape, std::vector<uint8_t>(400000, 0xC0))));
  const int64_t before = AddressSpacePeak();
  LOADEFFECT("sounds/long.wav", 6, 1);
  EXPECT_EQ(slots_[6].chunk, nullptr);
  EXPECT_LT(AddressSpacePeak() - before, int64_t{64} << 20);

  shape.rate = 44100;
  shape.claimedDataSize = 44100;
  WriteCardFile("/mnt/sd/game/sounds/cut.wav",
                Text(WaveBuilder::Build(shape, std::vector<uint8_t>(441, 0xC0))));
  LOADEFFECT("sounds/cut.wav", 6, 1);
  ASSERT_NE(slots_[6].chunk, nullptr);
  ASSERT_EQ(slots_[6].chunk->alen, 441u * 4);
  const auto* played = reinterpret_cast<const int16_t*>(slots_[6].chunk->abuf);
  EXPECT_EQ(std::count(played, played + 882, 16384), 882);
}

// Music of every channel count the engine reads plays; more than eight is
// refused before the mixer.
TEST_F(SoundTest, MusicOfOneToEightChannelsPlays) {
  for (uint16_t channels = 1; channels <= 9; ++channels) {
    SCOPED_TRACE(channels);
    WaveShape shape;
    shape.channels = channels;
    WriteCardFile("/mnt/sd/game/music/wide.wav",
                  Text(WaveBuilder::Build(shape, WaveBuilder::Constant16(441, channels, 900))));
    StartCapture();
    PLAYMUSIC("music/wide.wav");
    const std::string printed = EndCapture();
    EXPECT_EQ(CurrentMusic() != nullptr, channels <= 8) << printed;
    HALTMUSIC();
  }
}

// A named pipe is no sound file: as an effect and as music it is refused at
// once, with no wait for its other end, and the pipe stays.
TEST_F(SoundTest, APipeIsRefusedAtOnceAsAnEffectAndAsMusic) {
  std::filesystem::create_directories(Card("/mnt/sd/game/music"));
  for (const char* name : {"sounds/pipe.wav", "music/pipe.wav"}) {
    SCOPED_TRACE(name);
    const std::string pipe = Card(std::string("/mnt/sd/game/") + name);
    ASSERT_TRUE(MakePipe(pipe));
    StartCapture();
    const bool effectWaited = CallWaitedOnPipe(pipe, [&] { LOADEFFECT(name, 6, 1); });
    const bool musicWaited = CallWaitedOnPipe(pipe, [&] { PLAYMUSIC(name); });
    EndCapture();
    EXPECT_FALSE(effectWaited);
    EXPECT_FALSE(musicWaited);
    // The loaders' own open, below the commands' look-up, refuses it too.
    SystemFile* opened = nullptr;
    EXPECT_FALSE(CallWaitedOnPipe(pipe, [&] { opened = OpenFileAsNamed(name); }));
    EXPECT_EQ(opened, nullptr);
    if (opened) CloseFile(opened);
    EXPECT_EQ(slots_[6].chunk, nullptr);
    EXPECT_EQ(CurrentMusic(), nullptr);
    EXPECT_TRUE(IsPipe(pipe));
  }
}

// The engine converts a WAV or AIFF effect itself, so a rate the mixer
// cannot convert still plays as an effect; as music the mixer converts it.
TEST_F(SoundTest, ALowRatePlaysAsAnEffectButIsRefusedAsMusic) {
  WaveShape shape;
  shape.rate = 100;
  shape.bits = 8;
  const std::string low = Text(WaveBuilder::Build(shape, std::vector<uint8_t>(50, 0xC0)));
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"low.wav", low},
                                    {"low.aiff", Text(BuildAiff(1, 100, 16, 50))}}) {
    SCOPED_TRACE(name);
    WriteCardFile("/mnt/sd/game/sounds/" + name, bytes);
    WriteCardFile("/mnt/sd/game/music/" + name, bytes);
    LOADEFFECT(("sounds/" + name).c_str(), 7, 1);
    EXPECT_GE(PLAYEFFECT(7, 0, 1), 7 * 256);
    StartCapture();
    PLAYMUSIC(("music/" + name).c_str());
    EXPECT_EQ(EndCapture(), "PLAYMUSIC:\nmusic/" + name + ": sample rate too low\n");
  }
  // At the mixer's lowest safe rate it plays.
  WriteCardFile("/mnt/sd/game/music/low.wav", Text(Constant16Wave(4000, 1000, 100)));
  PLAYMUSIC("music/low.wav");
  EXPECT_NE(CurrentMusic(), nullptr);
}

// Layouts common tools write, all read by the engine.
TEST_F(SoundTest, EffectsOfEveryCommonLayoutLoad) {
  const std::vector<uint8_t> samples = WaveBuilder::Constant16(441, 1, 1000);
  struct Layout {
    const char* name;
    void (*change)(WaveShape&);
    std::vector<uint8_t> samples;
  } layouts[] = {
      {"a LIST chunk first", [](WaveShape& s) { s.listSize = 26; }, samples},
      {"an odd LIST chunk", [](WaveShape& s) { s.listSize = 3; }, samples},
      {"an 18-byte format chunk", [](WaveShape& s) { s.formatChunkSize = 18; }, samples},
      {"the extensible form", [](WaveShape& s) { s.extensible = true; }, samples},
      {"stereo 8-bit", [](WaveShape& s) { s.channels = 2, s.bits = 8; }, samples},
      {"four channels", [](WaveShape& s) { s.channels = 4; }, std::vector<uint8_t>(3528, 0x10)},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    WaveShape shape;
    layout.change(shape);
    WriteCardFile("/mnt/sd/game/sounds/layout.wav", Text(WaveBuilder::Build(shape, layout.samples)));
    LOADEFFECT("sounds/layout.wav", 8, 1);
    EXPECT_NE(slots_[8].chunk, nullptr);
    EXPECT_GE(PLAYEFFECT(8, 0, 1), 8 * 256);
    STOPALLEFFECTS();
  }
}

// Sounds of more than two channels fold to two by where their speakers
// stand (the usual layout of the count, or the extensible form's mask).
TEST_F(SoundTest, EffectsOfMoreThanTwoChannelsAreHeardWhereTheirSpeakersStand) {
  for (const WideWave& wide : WideWaves(441)) {
    SCOPED_TRACE(wide.name);
    WriteCardFile("/mnt/sd/game/sounds/wide.wav", Text(wide.bytes));
    LOADEFFECT("sounds/wide.wav", 6, 1);
    ASSERT_NE(slots_[6].chunk, nullptr);
    ASSERT_EQ(slots_[6].chunk->alen, 441u * 4);
    const auto* played = reinterpret_cast<const int16_t*>(slots_[6].chunk->abuf);
    std::vector<std::pair<int16_t, int16_t>> frames;
    for (size_t i = 0; i < 441; ++i) frames.emplace_back(played[2 * i], played[2 * i + 1]);
    EXPECT_EQ(frames, (std::vector<std::pair<int16_t, int16_t>>(441, wide.heard)));
  }
}

// The mixer's output captured by SDL's disk driver, which writes a buffer of
// 256 frames every millisecond: faster than it would play, and each sample
// as mixed.
class CapturedSoundTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    engineSettings.soundDevice = &device_;
    engineSettings.soundSlots = slots_;
    engineSettings.mediaArchive = &media_;
    engineSettings.musicArchive = &music_;
  }
  void TearDown() override {
    HALTMUSIC();
    for (SoundSlot& slot : slots_) slot.FreeSoundSlot();
    device_.CloseSoundDevice();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    HandheldTest::TearDown();
  }

  // The device on SDL's disk driver, which writes to the card's
  // /capture.raw.
  void OpenCapturedDevice() {
    const std::string capture = Card("/capture.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    EXPECT_EQ(device_.OpenSoundDevice(), 0) << SDL_GetError();
  }

  // The interleaved stereo samples the mixer wrote while the effect file
  // played once, alone and at full volume.
  std::vector<int16_t> PlayedAlone(const std::vector<uint8_t>& file) {
    OpenCapturedDevice();
    WriteCardFile("/mnt/sd/game/sounds/effect.wav", Text(file));
    LOADEFFECT("sounds/effect.wav", 1, 1);
    const double handle = PLAYEFFECT(1, 0, 1);
    EXPECT_GE(handle, 256);
    // The mixer's thread runs on; a guard against a hang only.
    for (int i = 0; i < 60000 && handle >= 0 && EFFECTPLAYING(handle) == 1; ++i) SDL_Delay(1);
    EXPECT_EQ(EFFECTPLAYING(handle), 0);
    slots_[1].FreeSoundSlot();
    device_.CloseSoundDevice();  // the last buffer mixed is written by now
    return ReadCapturedSamples(Card("/capture.raw"));
  }

  // The interleaved stereo samples the mixer wrote while the music file
  // played, from its first sound on, once frames of them are there.
  std::vector<int16_t> MusicHeard(const std::vector<uint8_t>& file, size_t frames) {
    OpenCapturedDevice();
    WriteCardFile("/mnt/sd/game/music/tune.wav", Text(file));
    PLAYMUSIC("music/tune.wav");
    EXPECT_NE(CurrentMusic(), nullptr);
    int looks = 0;
    // The mixer's thread runs on; the count of looks guards against a hang only.
    std::vector<int16_t> samples =
        CapturedFromFirstSound(Card("/capture.raw"), 0, 2 * frames, 10 * 44100 * 2, [&] {
          SDL_Delay(1);
          return ++looks < 20000 && CurrentMusic();
        });
    HALTMUSIC();
    device_.CloseSoundDevice();
    if (samples.size() < 2 * frames) return {};
    return samples;
  }

  SoundDevice device_;
  SoundSlotTable slots_;
  PaketteArchive media_;
  PaketteArchive music_;
};

// A WAV whose header says 200 ms and which holds 100 ms repeats what it
// holds without end, as on the desktop.
TEST_F(CapturedSoundTest, ACutWaveRepeatsWhatItHoldsAsMusic) {
  WaveShape shape;
  shape.rate = 8000;
  shape.claimedDataSize = 3200;
  const std::vector<int16_t> heard =
      MusicHeard(WaveBuilder::Build(shape, WaveBuilder::Constant16(800, 1, 8000)), 44100 / 2);
  ASSERT_FALSE(heard.empty());
  const auto loud = std::count_if(heard.begin(), heard.end(), [](int16_t s) { return s > 2000; });
  EXPECT_GT(loud, static_cast<long>(heard.size() * 9 / 10));
}

// Music of more than two channels reaches the mixer folded to two, as
// effects are: SDL 1.2 played three channels as if they were two, each
// frame spread over one and a half, and of six it kept the front pair.
TEST_F(CapturedSoundTest, MusicOfMoreThanTwoChannelsIsHeardWhereItsSpeakersStand) {
  for (const WideWave& wide : WideWaves(30000)) {
    SCOPED_TRACE(wide.name);
    const std::vector<int16_t> heard = MusicHeard(wide.bytes, 22050);
    ASSERT_FALSE(heard.empty());
    std::vector<std::pair<int16_t, int16_t>> frames;
    for (size_t i = 0; i < heard.size(); i += 2) frames.emplace_back(heard[i], heard[i + 1]);
    EXPECT_EQ(frames, (std::vector<std::pair<int16_t, int16_t>>(22050, wide.heard)));
  }
}

// Coded music longer than one of the engine's reads (2,048 frames), in
// blocks that do not divide it, is heard as its samples through the
// mixer's own reads of the stream.
TEST_F(CapturedSoundTest, CodedMusicLongerThanAReadIsHeardAsItsSamples) {
  for (const CodedWave& coded : CodedWaves()) {
    if (coded.Frames() <= 2048) continue;
    SCOPED_TRACE(coded.name);
    const std::vector<int16_t> heard = MusicHeard(coded.bytes, coded.Frames());
    EXPECT_EQ(FirstDifference(heard, coded.HeardInStereo()), "");
  }
}

// A piece is heard at the volume its start leaves from its first buffer
// on: the device opens with the music at half, and a pass of the mixer
// between the start and the volume played the first buffer at half.
TEST_F(CapturedSoundTest, APieceIsHeardAtTheVolumeItsStartLeavesFromItsFirstBuffer) {
  mixAfterMusicStarts = true;
  const std::vector<int16_t> heard =
      MusicHeard(WaveBuilder::Build(WaveShape{}, WaveBuilder::Constant16(4410, 1, 8000)), 4410);
  mixAfterMusicStarts = false;
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(FirstDifference(heard, std::vector<int16_t>(heard.size(), 8000)), "");
}

// Every MIDI case as the handheld's music: handed on exactly when the
// synthesizer renders time from it, and none keeps the mixer from mixing
// on, nor the music from halting (the mixer starts a piece that has ended
// again at its next buffer; one that ends where it starts, or that the
// synthesizer cannot read, it would start once a buffer in silence).
TEST_F(CapturedSoundTest, MidiIsHandedOnExactlyWhenTheSynthesizerRendersTimeFromIt) {
  OpenCapturedDevice();
  const std::string capture = Card("/capture.raw");
  constexpr size_t kMomentSamples = 10 * 1024 * 2;
  for (const MidiCase& c : MidiCases()) {
    SCOPED_TRACE(c.name);
#ifdef __arm__
    // At its track limit the synthesizer built for the handheld's machine
    // reads a file this machine's build refuses; the check follows the
    // build it runs on, which no reference render checks there.
    if (c.name == "128 tracks") continue;
#endif
    WriteCardFile("/mnt/sd/game/music/piece.mid", Text(c.bytes));
    {
#ifdef QUORRAL_LEAK_CHECKER
      // SDL_mixer 1.2 keeps a copy of the sound font's name each MIDI load.
      const __lsan::ScopedDisabler mixerLeaks;
#endif
      PLAYMUSIC("music/piece.mid");
    }
    EXPECT_EQ(CurrentMusic() != nullptr, c.lasts);
    const size_t from = CapturedSampleCount(capture);
    // The mixer's thread runs on; a guard against a hang only.
    for (int i = 0; i < 10000 && CapturedSampleCount(capture) < from + kMomentSamples; ++i) SDL_Delay(1);
    EXPECT_GE(CapturedSampleCount(capture), from + kMomentSamples) << "the mixer stopped mixing";
    HALTMUSIC();
  }
}

// Past the check, a piece the synthesizer ends at once costs the handheld
// silence only: its mixer starts an ended piece again at most once a
// buffer, so it mixes on and the music halts.
TEST_F(CapturedSoundTest, AMidiPieceOfNoTimeHandedToTheMixerCostsOnlySilence) {
  OpenCapturedDevice();
  const std::string capture = Card("/capture.raw");
  constexpr size_t kMomentSamples = 10 * 1024 * 2;
  for (const std::vector<uint8_t>& piece : {MidiOfNoTime(), MidiItCannotRead()}) {
    WriteCardFile("/mnt/sd/game/music/piece.mid", Text(piece));
    Mix_Music* music = nullptr;
    {
#ifdef QUORRAL_LEAK_CHECKER
      // SDL_mixer 1.2 keeps a copy of the sound font's name each MIDI load.
      const __lsan::ScopedDisabler mixerLeaks;
#endif
      music = Mix_LoadMUS(Card("/mnt/sd/game/music/piece.mid").c_str());
    }
    ASSERT_NE(music, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0);
    const size_t from = CapturedSampleCount(capture);
    // The mixer's thread runs on; a guard against a hang only.
    for (int i = 0; i < 10000 && CapturedSampleCount(capture) < from + kMomentSamples; ++i) SDL_Delay(1);
    EXPECT_GE(CapturedSampleCount(capture), from + kMomentSamples) << "the mixer stopped mixing";
    Mix_HaltMusic();
    Mix_FreeMusic(music);
  }
}

using Frame = std::pair<int16_t, int16_t>;

// The frames from the first that is not silent to the last.
std::vector<Frame> Heard(const std::vector<int16_t>& samples) {
  size_t first = 0;
  size_t end = samples.size() / 2;
  while (first < end && samples[2 * first] == 0 && samples[2 * first + 1] == 0) ++first;
  while (end > first && samples[2 * end - 2] == 0 && samples[2 * end - 1] == 0) --end;
  std::vector<Frame> frames;
  for (size_t i = first; i < end; ++i) frames.emplace_back(samples[2 * i], samples[2 * i + 1]);
  return frames;
}

TEST_F(CapturedSoundTest, AnEffectLastsAsLongAndKeepsItsLevelAtEveryRate) {
  for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 96000u}) {
    SCOPED_TRACE(rate);
    const auto heard = Heard(PlayedAlone(Constant16Wave(rate, 8000)));
    // As long at the mixer's 44,100 Hz (500 ms: 22,050 frames), give or
    // take the frame a step ends in.
    const double frames = rate / 2;
    EXPECT_NEAR(static_cast<double>(heard.size()), frames * 44100 / rate, 1.0);
    EXPECT_EQ(static_cast<size_t>(std::count(heard.begin(), heard.end(), Frame{8000, 8000})),
              heard.size());
  }
  // Two channels of 8-bit samples keep their sides.
  WaveShape shape;
  shape.rate = 48000;
  shape.channels = 2;
  shape.bits = 8;
  std::vector<uint8_t> samples;
  for (int i = 0; i < 24000; ++i) samples.insert(samples.end(), {0xC0, 0x40});
  const auto heard = Heard(PlayedAlone(WaveBuilder::Build(shape, samples)));
  EXPECT_NEAR(static_cast<double>(heard.size()), 22050.0, 1.0);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), (Frame{16384, -16384}));
  EXPECT_EQ(heard.back(), (Frame{16384, -16384}));
}

}  // namespace

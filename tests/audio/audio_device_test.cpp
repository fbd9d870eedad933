// The sound-buffer device on the pull back end: what is heard, how loud,
// on which side and for exactly how long.
#include "desktop/audio/audio_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "desktop/audio/audio_buffer.h"
#include "desktop/audio/audio_mixer.h"
#include "desktop/audio/pull_audio_output.h"

namespace {

// A made-up window handle that is only passed along; it must not be null, since
// SetCooperativeLevel refuses nullptr, as the last test checks.
PlatformWindow* const kWindow = reinterpret_cast<PlatformWindow*>(uintptr_t{0x1000});

// blockAlign is bytes per frame and the byte rate follows from it: 2 channels of 16 bits give a
// blockAlign of 4 and 44,100 × 4 = 176,400 bytes a second.
WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.formatTag = kWaveFormatPcm;
  f.channels = channels;
  f.samplesPerSecond = rate;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.averageBytesPerSecond = rate * f.blockAlign;
  f.bitsPerSample = bits;
  return f;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp ends the test before its body runs, so the tests never use a device that
    // failed to open or take its level.
    ASSERT_EQ(CreateAudioDevice(&output_, &device_), kAudioOk);
    ASSERT_EQ(device_->SetCooperativeLevel(kWindow, kLevelPriority), kAudioOk);
  }
  void TearDown() override {
    // Buffers, duplicates included, are released before the device that made them.
    for (AudioBuffer* b : made_) b->Release();
    device_->Release();
  }

  // A buffer holding bytes in format, with flags.
  AudioBuffer* Make(const WaveFormat& format, const std::vector<uint8_t>& bytes,
                    uint32_t flags = 0x100C2) {
    SoundBufferDescription d;
    d.flags = flags;
    d.bufferBytes = static_cast<uint32_t>(bytes.size());
    d.format = &format;
    AudioBuffer* b = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(d, &b), kAudioOk);
    // A failed creation is not put in made_, so TearDown never releases a null buffer.
    if (!b) return nullptr;
    void* a1 = nullptr;
    void* a2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The whole buffer is locked at once; a fresh buffer must hand back one area covering all of
    // it, so the copy fills every byte.
    EXPECT_EQ(b->Lock(0, d.bufferBytes, &a1, &n1, &a2, &n2, kLockFromWriteCursor), kAudioOk);
    EXPECT_EQ(n1, d.bufferBytes);
    EXPECT_EQ(a2, nullptr);
    std::memcpy(a1, bytes.data(), n1);
    EXPECT_EQ(b->Unlock(a1, n1, a2, n2), kAudioOk);
    made_.push_back(b);
    return b;
  }

  // Each sample is written low byte first, frames × channels of them.
  static std::vector<uint8_t> Constant16(uint32_t frames, uint16_t channels, int16_t value) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < frames * channels; ++i) {
      out.push_back(static_cast<uint8_t>(value & 0xFF));
      out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
    return out;
  }

  static bool Playing(AudioBuffer* b) {
    uint32_t status = 0;
    EXPECT_EQ(b->GetStatus(&status), kAudioOk);
    return (status & kStatusPlaying) != 0;
  }

  // The output mixes at 44,100 Hz, and Pull(n) returns n stereo frames interleaved: out[2i] is
  // frame i's left, out[2i + 1] its right.
  PullAudioOutput output_{44100};
  AudioDevice* device_ = nullptr;
  std::vector<AudioBuffer*> made_;
};

TEST(AudioGain, HundredthsOfADecibel) {
  EXPECT_FLOAT_EQ(AttenuationGain(0), 1.0f);
  // Gains are hundredths of a decibel: -600 is -6 dB, 10^(-6/20) ≈ 0.5012, and -2000 is -20 dB,
  // exactly a tenth.
  EXPECT_NEAR(AttenuationGain(-600), 0.5012f, 1e-4);
  EXPECT_NEAR(AttenuationGain(-2000), 0.1f, 1e-6);
  EXPECT_NEAR(AttenuationGain(-3000), 0.031623f, 1e-6);
  EXPECT_NEAR(AttenuationGain(-9999), 1.0012e-5f, 1e-8);
  // At -10000 and below the gain is exactly zero, though -9999 still leaves about 1e-5.
  EXPECT_EQ(AttenuationGain(-10000), 0.0f);
  EXPECT_EQ(AttenuationGain(-20000), 0.0f);

  float l = 0, r = 0;
  // The side away from the pan loses the pan's size on top of the volume: left is -1000 - 2000 =
  // -3000, about 0.0316, right stays at -1000, about 0.316.
  VolumePanGains(-1000, 2000, &l, &r);  // pan right: the left side loses 20 dB more
  EXPECT_NEAR(l, 0.031623f, 1e-6);
  EXPECT_NEAR(r, 0.31623f, 1e-5);
  VolumePanGains(0, -10000, &l, &r);
  EXPECT_EQ(l, 1.0f);
  EXPECT_EQ(r, 0.0f);
}

TEST_F(AudioDeviceTest, StatusTurnsFalseExactlyAfterTheLastFrame) {
  AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(1000, 1, 1000));
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  EXPECT_TRUE(Playing(b));
  std::vector<int16_t> out = output_.Pull(999);
  EXPECT_TRUE(Playing(b));
  EXPECT_EQ(out[2 * 998], 1000);
  // After 999 of the 1000 frames, two more frames hold the last sample and then silence, and the
  // status bit has dropped.
  out = output_.Pull(2);
  EXPECT_EQ(out[0], 1000);  // frame 1000 of 1000
  EXPECT_EQ(out[2], 0);     // nothing after it
  EXPECT_FALSE(Playing(b));

  // Played out, the buffer stands at its start again and plays anew.
  uint32_t play = 99, write = 99;
  EXPECT_EQ(b->GetCurrentPosition(&play, &write), kAudioOk);
  EXPECT_EQ(play, 0u);
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  output_.Pull(1000);
  EXPECT_FALSE(Playing(b));
}

TEST_F(AudioDeviceTest, EachBufferPlaysAtItsOwnRate) {
  struct Case {
    uint32_t rate;
    uint32_t outputFrames;
  };
  // A buffer's frames last in proportion to its rate: 1000 frames at 22,050 Hz fill 2000 output
  // frames at 44,100 Hz, at 11,025 Hz 4000, at 88,200 Hz 500.
  for (const Case c : {Case{22050, 2000}, Case{11025, 4000}, Case{88200, 500}}) {
    SCOPED_TRACE(c.rate);
    AudioBuffer* b = Make(Pcm(1, c.rate, 16), Constant16(1000, 1, 500));
    ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
    std::vector<int16_t> out = output_.Pull(c.outputFrames - 1);
    EXPECT_TRUE(Playing(b));
    EXPECT_EQ(out.back(), 500);
    output_.Pull(1);
    EXPECT_FALSE(Playing(b));
  }
}

TEST_F(AudioDeviceTest, ResamplingInterpolatesBetweenFrames) {
  std::vector<uint8_t> ramp;
  for (int16_t v : {0, 1000, 2000, 3000}) {
    ramp.push_back(static_cast<uint8_t>(v & 0xFF));
    ramp.push_back(static_cast<uint8_t>(v >> 8));
  }
  AudioBuffer* b = Make(Pcm(1, 22050, 16), ramp);
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  const std::vector<int16_t> out = output_.Pull(8);
  // At half the output rate each output frame lands on a source frame or midway between two; the
  // last frame, with nothing after it, is held, so 3000 comes twice.
  const int16_t left[8] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], left[i]) << i;
}

TEST_F(AudioDeviceTest, VolumeAndPanAreDecibelsMeasuredOnTheOutput) {
  struct Case {
    int32_t volume, pan;
    double left, right;
  };
  const Case cases[] = {
      {0, 0, 16000, 16000},
      {-3000, 0, 16000 * 0.0316228, 16000 * 0.0316228},  // volume 0.7 of the commands
      {0, 5000, 16000 * 0.0031623, 16000},               // right: the left side loses 50 dB
      {0, -2000, 16000, 1600},
      {-1000, 10000, 0, 16000 * 0.316228},
      {-10000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.volume << " " << c.pan);
    AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(64, 1, 16000));
    ASSERT_EQ(b->SetVolume(c.volume), kAudioOk);
    ASSERT_EQ(b->SetPan(c.pan), kAudioOk);
    ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
    const std::vector<int16_t> out = output_.Pull(64);
    // Samples 20 and 21 are frame 10's left and right, well inside the 64 frames.
    EXPECT_NEAR(out[20], c.left, 0.5);
    EXPECT_NEAR(out[21], c.right, 0.5);
  }
}

TEST_F(AudioDeviceTest, EightBitUnsignedAndStereoSamples) {
  AudioBuffer* mono8 = Make(Pcm(1, 44100, 8), {0x80, 0xC0, 0x40, 0x00, 0xFF});
  ASSERT_EQ(mono8->Play(0, 0, 0), kAudioOk);
  std::vector<int16_t> out = output_.Pull(5);
  // 8-bit samples are unsigned around 0x80 and scaled by 256: 0xC0 is 64 × 256 = 16384, 0xFF is
  // 127 × 256 = 32512; a mono sample goes to both sides.
  const int16_t expect[5] = {0, 16384, -16384, -32768, 32512};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[2 * i], expect[i]);
    EXPECT_EQ(out[2 * i + 1], expect[i]);
  }

  std::vector<uint8_t> stereo = Constant16(4, 2, 0);
  stereo[0] = 0x10;  // left 0x0010 = 16, right -2 (0xFFFE)
  stereo[2] = 0xFE;
  stereo[3] = 0xFF;
  AudioBuffer* s16 = Make(Pcm(2, 44100, 16), stereo);
  ASSERT_EQ(s16->Play(0, 0, 0), kAudioOk);
  out = output_.Pull(1);
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[1], -2);
}

TEST_F(AudioDeviceTest, StopKeepsThePositionAndRewindingStartsAgain) {
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 100; ++i) {
    ramp.push_back(static_cast<uint8_t>(i));
    ramp.push_back(0);
  }
  AudioBuffer* b = Make(Pcm(1, 44100, 16), ramp);
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  output_.Pull(10);
  ASSERT_EQ(b->Stop(), kAudioOk);
  EXPECT_FALSE(Playing(b));
  EXPECT_EQ(output_.Pull(5)[0], 0);  // silent while stopped
  uint32_t play = 0;
  ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), kAudioOk);
  // Stop keeps the play position in bytes, so Play resumes at frame 10 rather than the start.
  EXPECT_EQ(play, 20u);  // ten 2-byte frames
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  EXPECT_EQ(output_.Pull(1)[0], 10);
  ASSERT_EQ(b->SetCurrentPosition(0), kAudioOk);
  EXPECT_EQ(output_.Pull(1)[0], 0);
  // 200 is the buffer's size in bytes; a position must lie below it.
  EXPECT_EQ(b->SetCurrentPosition(200), kAudioInvalidParam);
}

TEST_F(AudioDeviceTest, LoopingPlaysOnUntilStopped) {
  AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(100, 1, 700));
  ASSERT_EQ(b->Play(0, 0, kPlayLooping), kAudioOk);
  const std::vector<int16_t> out = output_.Pull(1000);
  EXPECT_EQ(out[2 * 999], 700);
  uint32_t status = 0;
  b->GetStatus(&status);
  // Looping is reported alongside playing, and 100 frames have gone round ten times without
  // stopping.
  EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
}

TEST_F(AudioDeviceTest, DuplicatesShareSamplesAndPlayOnTheirOwn) {
  AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(100, 1, 1000));
  AudioBuffer* copy = nullptr;
  ASSERT_EQ(device_->DuplicateSoundBuffer(b, &copy), kAudioOk);
  made_.push_back(copy);
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  output_.Pull(50);
  ASSERT_EQ(copy->Play(0, 0, 0), kAudioOk);
  std::vector<int16_t> out = output_.Pull(1);
  // The copy starts 50 frames after the original, and for those frames both constants are summed:
  // 1000 + 1000.
  EXPECT_EQ(out[0], 2000);  // both heard
  output_.Pull(49);
  // Each duplicate keeps its own position: the original ends after its 100 frames while the copy
  // is only at frame 50.
  EXPECT_FALSE(Playing(b));
  EXPECT_TRUE(Playing(copy));

  // The samples are one block: writing through the copy changes both.
  void* a1 = nullptr;
  uint32_t n1 = 0;
  ASSERT_EQ(copy->Lock(0, 2, &a1, &n1, nullptr, nullptr, 0), kAudioOk);
  static_cast<uint8_t*>(a1)[0] = 0x11;
  static_cast<uint8_t*>(a1)[1] = 0x00;
  copy->Unlock(a1, n1, nullptr, 0);
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  out = output_.Pull(1);
  // Restarted, the original hears the new first sample 0x11 while the copy, still mid-buffer, adds
  // its 1000.
  EXPECT_EQ(out[0], 0x11 + 1000);
}

TEST_F(AudioDeviceTest, ABufferWithoutControlsPlaysAtFullVolume) {
  // Without the control flags, volume and pan are refused and the samples play unscaled on both
  // sides.
  AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(10, 1, 3000), 0x10002);
  EXPECT_EQ(b->SetVolume(-3000), kAudioControlUnavailable);
  EXPECT_EQ(b->SetPan(10000), kAudioControlUnavailable);
  ASSERT_EQ(b->Play(0, 0, 0), kAudioOk);
  const std::vector<int16_t> out = output_.Pull(1);
  EXPECT_EQ(out[0], 3000);
  EXPECT_EQ(out[1], 3000);
}

TEST_F(AudioDeviceTest, SumsSaturate) {
  AudioBuffer* a = Make(Pcm(1, 44100, 16), Constant16(4, 1, 30000));
  AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(4, 1, 30000));
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  // 30000 + 30000 overflows 16 bits and is held at 32767.
  EXPECT_EQ(output_.Pull(1)[0], 32767);
}

TEST_F(AudioDeviceTest, LockGivesTwoAreasWhenTheRangeWraps) {
  AudioBuffer* b = Make(Pcm(1, 44100, 16), Constant16(50, 1, 0));
  ASSERT_EQ(b->SetCurrentPosition(80), kAudioOk);
  void* a1 = nullptr;
  void* a2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // 50 frames make 100 bytes; 40 bytes from the write cursor at 80 give 20 up to the end and 20
  // from the start, the second area being the buffer's beginning.
  ASSERT_EQ(b->Lock(0, 40, &a1, &n1, &a2, &n2, kLockFromWriteCursor), kAudioOk);
  EXPECT_EQ(n1, 20u);
  EXPECT_EQ(n2, 20u);
  EXPECT_EQ(static_cast<uint8_t*>(a2) + 80, a1);
  // A range longer than the buffer is refused, and so is one from 90 that runs past the end when
  // no second area is given.
  EXPECT_EQ(b->Lock(0, 101, &a1, &n1, &a2, &n2, 0), kAudioInvalidParam);
  EXPECT_EQ(b->Lock(90, 20, &a1, &n1, nullptr, nullptr, 0), kAudioInvalidParam);
}

TEST_F(AudioDeviceTest, BuffersRefuseWhatTheyCannotPlay) {
  struct Case {
    WaveFormat format;
    uint32_t bytes;
  };
  WaveFormat badAlign = Pcm(2, 44100, 16);
  badAlign.blockAlign = 2;
  WaveFormat notPcm = Pcm(1, 44100, 16);
  notPcm.formatTag = 3;
  const Case cases[] = {
      {Pcm(1, 44100, 24), 300}, {Pcm(1, 44100, 12), 300}, {Pcm(3, 44100, 16), 300},
      {badAlign, 300},          {notPcm, 300},            {Pcm(1, 99, 16), 300},
      {Pcm(1, 200001, 16), 300}, {Pcm(1, 44100, 16), 2},  {Pcm(1, 44100, 16), 0x10000000},
  };
  for (const Case& c : cases) {
    SoundBufferDescription d;
    d.flags = 0x100C2;
    d.bufferBytes = c.bytes;
    d.format = &c.format;
    // The pointer starts non-null so the test can see a failed creation clear it.
    AudioBuffer* b = reinterpret_cast<AudioBuffer*>(1);
    EXPECT_LT(device_->CreateSoundBuffer(d, &b), 0);
    EXPECT_EQ(b, nullptr);
  }
}

TEST_F(AudioDeviceTest, PrimaryBufferTakesTheMixFormat) {
  SoundBufferDescription d;
  d.flags = kBufferPrimary;
  AudioBuffer* primary = nullptr;
  ASSERT_EQ(device_->CreateSoundBuffer(d, &primary), kAudioOk);
  const WaveFormat wanted = Pcm(2, 22050, 16);
  // A primary buffer takes no size, and its format sets the mix format; formats a secondary buffer
  // would refuse, such as 24-bit, are refused here as kAudioBadFormat.
  EXPECT_EQ(primary->SetFormat(&wanted), kAudioOk);
  WaveFormat got;
  EXPECT_EQ(primary->GetFormat(&got), kAudioOk);
  EXPECT_EQ(got.samplesPerSecond, 22050u);
  const WaveFormat bad = Pcm(2, 22050, 24);
  EXPECT_EQ(primary->SetFormat(&bad), kAudioBadFormat);
  primary->Release();

  d.bufferBytes = 16;
  // The same primary description given a size is refused.
  EXPECT_EQ(device_->CreateSoundBuffer(d, &primary), kAudioInvalidParam);
}

TEST(AudioDeviceOpen, FailsWithoutAnOutputAndCapsNeedTheirSize) {
  PullAudioOutput output;
  output.SetUnavailable(true);
  AudioDevice* device = reinterpret_cast<AudioDevice*>(1);
  // With the output unavailable, opening fails and still writes nullptr to the device pointer.
  EXPECT_EQ(CreateAudioDevice(&output, &device), kAudioNoDriver);
  EXPECT_EQ(device, nullptr);

  output.SetUnavailable(false);
  ASSERT_EQ(CreateAudioDevice(&output, &device), kAudioOk);
  // Opening starts the output and releasing the device stops it again.
  EXPECT_TRUE(output.Running());
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, kLevelPriority), kAudioInvalidParam);
  SoundCaps caps;
  EXPECT_EQ(device->GetCaps(&caps), kAudioInvalidParam);
  // GetCaps refuses a caps whose size field is not filled in; 96 is accepted.
  caps.size = 96;
  EXPECT_EQ(device->GetCaps(&caps), kAudioOk);
  EXPECT_EQ(caps.maxSecondaryRate, 200000u);
  device->Release();
  EXPECT_FALSE(output.Running());
}

}  // namespace

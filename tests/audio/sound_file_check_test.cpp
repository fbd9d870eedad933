// The sound-file checks both programs run before an audio library reads a
// file, the chunk walk of WAV files and the resampling both programs hear.
#include "desktop/sound_files/sound_file_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "desktop/sound_files/aiff_file.h"
#include "desktop/sound_files/pcm_frames.h"
#include "desktop/sound_files/wave_file.h"
#include "tests/audio/sound_fixture.h"

namespace {

// The bytes as a file, opened as the engine opens media.
class OpenedFile {
 public:
  explicit OpenedFile(const std::vector<uint8_t>& bytes) : temp_("check") {
    temp_.Write(bytes);
    file_ = OpenFileForSharedReading(temp_.CPath());
  }
  ~OpenedFile() { CloseFile(file_); }
  SystemFile* get() const { return file_; }

 private:
  TempFile temp_;
  SystemFile* file_ = nullptr;
};

std::vector<uint8_t> Wave(void (*change)(WaveShape&), size_t sampleBytes = 400) {
  WaveShape shape;
  change(shape);
  std::vector<uint8_t> samples(sampleBytes);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i + 1);
  return WaveBuilder::Build(shape, samples);
}

void Keep(WaveShape&) {}

// The file with the size field of its format chunk changed.
std::vector<uint8_t> WithFormatSize(uint32_t size) {
  std::vector<uint8_t> bytes = Wave(Keep);
  for (int k = 0; k < 4; ++k) bytes[16 + k] = static_cast<uint8_t>(size >> (8 * k));
  return bytes;
}

TEST(WaveChunks, TheWalkFindsTheFormatAndStandsAtTheData) {
  std::vector<uint8_t> twoFormats = Wave(Keep);
  twoFormats.insert(twoFormats.begin() + 36, twoFormats.begin() + 12, twoFormats.begin() + 36);
  std::vector<uint8_t> padded = Wave([](WaveShape& s) { s.listSize = 3; });
  padded.insert(padded.begin() + 23, 0);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool read;
    uint16_t tag;
  } cases[] = {
      {"plain", Wave(Keep), true, 1},
      {"LIST chunk first", Wave([](WaveShape& s) { s.listSize = 26; }), true, 1},
      {"odd LIST chunk, no pad byte", Wave([](WaveShape& s) { s.listSize = 3; }), true, 1},
      {"18-byte format chunk", Wave([](WaveShape& s) { s.formatChunkSize = 18; }), true, 1},
      {"fact chunk", Wave([](WaveShape& s) { s.factSize = 4; }), true, 1},
      {"extensible PCM", Wave([](WaveShape& s) { s.extensible = true; }), true, 1},
      {"extensible float", Wave([](WaveShape& s) { s.extensible = true, s.formatTag = 3; }), true, 3},
      {"an odd LIST chunk's pad byte", padded, false, 0},
      {"two format chunks", twoFormats, false, 0},
      {"format chunk of 14 bytes", Wave([](WaveShape& s) { s.formatChunkSize = 14; }), false, 0},
      {"format chunk past the end", WithFormatSize(1000), false, 0},
      {"no data chunk", Wave([](WaveShape& s) { s.dataId = "LIST"; }), false, 0},
      {"chunk past the end", Wave([](WaveShape& s) { s.factSize = 0, s.claimedFactSize = 100000; }),
       false, 0},
      {"no RIFF file", BuildAiff(1, 44100, 16, 100), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile file(c.bytes);
    WaveChunks chunks;
    ASSERT_EQ(ReadWaveChunks(file.get(), &chunks), c.read);
    if (!c.read) continue;
    EXPECT_EQ(chunks.format.formatTag, c.tag);
    EXPECT_EQ(chunks.format.samplesPerSecond, 44100u);
    EXPECT_EQ(chunks.dataSize, 400u);
    uint8_t first = 0;
    ASSERT_EQ(ReadFromFile(file.get(), &first, 1), 1u);
    EXPECT_EQ(first, 1);
  }
}

TEST(AiffCommon, TheRateIsTheWholePartOfItsExtendedNumber) {
  // The rate's 10 bytes stand 28 bytes into the files BuildAiff makes.
  auto withRate = [](std::vector<uint8_t> bytes, std::vector<uint8_t> extended) {
    std::copy(extended.begin(), extended.end(), bytes.begin() + 28);
    return bytes;
  };
  const std::vector<uint8_t> plain = BuildAiff(2, 44100, 16, 10);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t rate;
  } cases[] = {
      {"44,100 Hz", plain, 44100},
      {"8,000 Hz", BuildAiff(2, 8000, 16, 10), 8000},
      {"1 Hz", BuildAiff(2, 1, 16, 10), 1},
      {"half a hertz", withRate(plain, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}), 0},
      {"2^40 Hz", withRate(plain, {0x40, 0x27, 0x80, 0, 0, 0, 0, 0, 0, 0}), kAiffRateTooHigh},
      {"-44,100 Hz", withRate(plain, {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile file(c.bytes);
    AiffCommon common;
    ASSERT_TRUE(ReadAiffCommon(file.get(), &common));
    EXPECT_EQ(common.rate, c.rate);
    EXPECT_EQ(common.channels, 2);
    EXPECT_EQ(common.bits, 16);
  }
  std::vector<uint8_t> noSound = plain;
  noSound.resize(38);  // the common chunk alone
  OpenedFile file(noSound);
  AiffCommon common;
  EXPECT_FALSE(ReadAiffCommon(file.get(), &common));
}

TEST(SoundFileFault, TheHeadersALibraryReadsAreCheckedOtherKindsPass) {
  const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"WAV", Wave(Keep), nullptr},
      {"WAV of 8 channels at 100 Hz", Wave([](WaveShape& s) { s.channels = 8, s.rate = 100; }),
       nullptr},
      {"WAV at 200,000 Hz", Wave([](WaveShape& s) { s.rate = 200000; }), nullptr},
      {"WAV of no channels", Wave([](WaveShape& s) { s.channels = 0; }), "no channels"},
      {"WAV of 9 channels", Wave([](WaveShape& s) { s.channels = 9; }), "too many channels"},
      {"WAV at 99 Hz", Wave([](WaveShape& s) { s.rate = 99; }), "sample rate too low"},
      {"WAV at 200,001 Hz", Wave([](WaveShape& s) { s.rate = 200001; }), "sample rate too high"},
      {"WAV of 0 bits", Wave([](WaveShape& s) { s.bits = 0; }), "no bits per sample"},
      {"WAV without data", Wave([](WaveShape& s) { s.dataId = "LIST"; }), "bad WAV chunks"},
      {"AIFF", BuildAiff(2, 22050, 8, 100), nullptr},
      {"AIFF of no channels", BuildAiff(0, 22050, 8, 100), "no channels"},
      {"AIFF at 1 Hz", BuildAiff(2, 1, 8, 100), "sample rate too low"},
      {"FORM of another kind", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, "bad AIFF chunks"},
      {"FLAC", FlacHeader(), nullptr},
      {"OGG", ogg, nullptr},
      {"three bytes", {'R', 'I', 'F'}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile file(c.bytes);
    const char* fault = SoundFileFault(file.get(), kDesktopMusicLimits);
    EXPECT_STREQ(fault ? fault : "none", c.fault ? c.fault : "none");
  }
  EXPECT_STREQ(SoundFileFaultOf("no/such/file.wav", kDesktopMusicLimits), "cannot be opened");
}

// The handheld converts an effect once as the desktop's mixer plays it: the
// same samples, as many of them.
TEST_F(SoundFixture, AConvertedSoundIsWhatTheMixerPlays) {
  for (uint32_t rate : {8000u, 32000u, 48000u, 96000u}) {
    SCOPED_TRACE(rate);
    WaveShape shape;
    shape.rate = rate;
    shape.channels = 2;
    std::vector<uint8_t> samples;
    for (uint32_t i = 0; i < 600; ++i) {
      WaveBuilder::Put16(samples, i * 37);
      WaveBuilder::Put16(samples, 30000 - i * 53);
    }
    TempFile file("converted");
    file.Write(WaveBuilder::Build(shape, samples));
    ASSERT_EQ(slots_[0].LoadSoundSlot(device_.get(), file.CPath(), 1), 1);
    ASSERT_EQ(slots_[0].PlaySoundSlot(0, 100, 0), 0);
    WaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = 2;
    format.samplesPerSecond = rate;
    format.blockAlign = 4;
    format.bitsPerSample = 16;
    const PcmFrames frames{samples.data(), format, 600};
    const uint64_t length = ResampledLength(600, ResampleStep(rate, 44100));
    std::vector<int16_t> converted(length * 2 + 20, 0);
    ResampleToStereo16(frames, 44100, converted.data());
    EXPECT_EQ(output_.Pull(static_cast<uint32_t>(length) + 10), converted);
  }
}

}  // namespace

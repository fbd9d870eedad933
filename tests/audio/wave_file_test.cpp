// WAV files as the sound slots read them: untrusted input.
#include "desktop/sound_files/wave_file.h"

#include <gtest/gtest.h>

#include "desktop/audio/audio_buffer.h"
#include "tests/audio/coded_waves.h"
#include "tests/audio/sound_fixture.h"

namespace {

// One row of the table: the header to build, how many sample bytes follow it (each of value 7),
// and whether a sound slot should load the file.
struct WaveCase {
  const char* name;
  WaveShape shape;
  size_t sampleBytes;
  bool loads;
};

// Starts from the default shape, the plain 16-byte format row, and applies one change, so each row
// names only how it differs.
WaveShape With(void (*change)(WaveShape&)) {
  WaveShape shape;
  change(shape);
  return shape;
}

// Sample byte counts fit their shapes: 402 is a whole number of 3-byte samples where 400 is not,
// and 1200 is a whole number of six-channel 16-bit frames.
const WaveCase kCases[] = {
    {"plain 16-byte format", WaveShape{}, 400, true},
    // The reader skips 14 bytes after any other format chunk: right for 30
    // bytes, one "data" header too far on for 18, which therefore fails.
    {"30-byte format", With([](WaveShape& s) { s.formatChunkSize = 30; }), 400, true},
    {"18-byte format", With([](WaveShape& s) { s.formatChunkSize = 18; }), 400, false},
    {"fact chunk", With([](WaveShape& s) { s.factSize = 4; }), 400, true},
    {"fact chunk of 5000 bytes", With([](WaveShape& s) { s.factSize = 5000; }), 400, true},
    {"fact chunk claiming more than the file",
     With([](WaveShape& s) { s.factSize = 0, s.claimedFactSize = 0x80000000; }), 400, false},
    {"no data chunk", With([](WaveShape& s) { s.dataId = "LIST"; }), 400, false},
    {"data beyond the file", With([](WaveShape& s) { s.claimedDataSize = 401; }), 400, false},
    {"data size of 4 GiB", With([](WaveShape& s) { s.claimedDataSize = 0xFFFFFFFF; }), 400,
     false},
    {"data shorter than the file", With([](WaveShape& s) { s.claimedDataSize = 100; }), 400,
     true},
    {"a coding the engine does not convert", With([](WaveShape& s) { s.formatTag = 0x55; }), 400,
     false},
    {"24-bit samples", With([](WaveShape& s) { s.bits = 24; }), 402, true},
    {"six channels", With([](WaveShape& s) { s.channels = 6; }), 1200, false},
    {"empty data", WaveShape{}, 0, false},
};

// Lets gtest print a row by its name when a case fails.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class WaveFileTest : public SoundFixture, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(WaveFileTest, LoadsOrFails) {
  const WaveCase& c = GetParam();
  TempFile file("wave_case");
  file.Write(WaveBuilder::Build(c.shape, std::vector<uint8_t>(c.sampleBytes, 7)));
  SoundSlot& slot = slots_[0];
  const bool expectLoad = c.loads;
  // LoadSoundSlot answers 1 for a load and 0 for a refusal, and a refusal must also leave the slot
  // without a buffer.
  EXPECT_EQ(slot.LoadSoundSlot(device_.get(), file.CPath(), 1), expectLoad ? 1 : 0);
  EXPECT_EQ(slot.bufferCount, expectLoad ? 1 : 0);
  EXPECT_EQ(slot.buffers[0] != nullptr, expectLoad);
  // Without a buffer there is no format to read; the checks above have already reported an
  // unexpected failure.
  if (!expectLoad || !slot.buffers[0]) return;
  WaveFormat format;
  // ASSERT, so a failed GetFormat does not go on to compare an unfilled format.
  ASSERT_EQ(slot.buffers[0]->GetFormat(&format), kAudioOk);
  EXPECT_EQ(format.formatTag, kWaveFormatPcm);
  // Every loading row, the 24-bit one and the odd format sizes included, comes out as PCM at
  // 88,200 bytes a second.
  EXPECT_EQ(format.averageBytesPerSecond, 44100u * 2);
}

INSTANTIATE_TEST_SUITE_P(Table, WaveFileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WaveCase>& info) {
                           // Test names take only letters, digits and underscores: "18-byte
                           // format" becomes "18_byte_format".
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             // The cast keeps isalnum defined for bytes above 127.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Each coding the engine converts is heard as its samples: before, the
// buffer took any coding's bytes for PCM (A-law and mu-law as 8-bit noise).
TEST_F(SoundFixture, EachCodingIsHeardAsItsSamples) {
  for (const CodedWave& coded : CodedWaves()) {
    SCOPED_TRACE(coded.name);
    TempFile file("coded");
    file.Write(coded.bytes);
    ASSERT_EQ(slots_[0].LoadSoundSlot(device_.get(), file.CPath(), 1), 1);
    ASSERT_EQ(slots_[0].PlaySoundSlot(0, 100, 0), 0);
    const auto frames = static_cast<uint32_t>(coded.Frames());
    // Output is stereo, two samples a frame, so pulling one frame more puts the first sample after
    // the sound at index 2 * frames.
    std::vector<int16_t> out = output_.Pull(frames + 1);
    EXPECT_EQ(out[2 * frames], 0);  // and nothing after
    // Drops that extra frame so the comparison covers the sound alone.
    out.resize(2 * frames);
    // An empty result means the output matched the expected samples.
    EXPECT_EQ(FirstDifference(out, coded.HeardInStereo()), "");
  }
}

// Sounds open as every engine file does: the last name in any case, either
// separator, and a file another open holds counts as absent.
TEST_F(SoundFixture, WaveFilesOpenAsTheEngineFilesDo) {
  TempFile file("Mixed_Case");
  WriteConstant(file, 100, 1000);
  const std::string& path = file.Path();
  // Only the name after the last '/' is upper-cased, so the folders on the way keep their case: a
  // last name of "Mixed_Case" is tried as "MIXED_CASE".
  const size_t slash = path.rfind('/');
  std::string upper = path;
  for (size_t i = slash + 1; i < upper.size(); ++i) upper[i] = std::toupper(upper[i]);
  std::string backslashed = path;
  // The same path is tried with each '/' as '\\'.
  for (char& c : backslashed) c = c == '/' ? '\\' : c;

  for (const std::string& name : {upper, backslashed}) {
    EXPECT_EQ(slots_[0].LoadSoundSlot(device_.get(), name.c_str(), 1), 1) << name;
  }
  // While this open holds the file, a load finds it absent and answers 0; closing it lets the same
  // path load again.
  SystemFile* held = OpenFileForReading(file.CPath());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(slots_[0].LoadSoundSlot(device_.get(), file.CPath(), 1), 0);
  CloseFile(held);
  EXPECT_EQ(slots_[0].LoadSoundSlot(device_.get(), file.CPath(), 1), 1);
}

TEST(WaveFileHeader, ReadsTheFormatAndStandsAtTheData) {
  TempFile file("wave_header");
  WaveShape shape;
  shape.channels = 0;  // 0 and 1 give one channel
  shape.bits = 8;
  shape.rate = 11025;
  shape.factSize = 3;
  std::vector<uint8_t> bytes = WaveBuilder::Build(shape, {1, 2, 3, 4, 5});
  // Offset 32 of the canonical header is the block-align field of the format chunk.
  bytes[32] = 1;  // block alignment of one channel
  file.Write(bytes);
  SystemFile* f = OpenFileForReading(file.CPath());
  ASSERT_NE(f, nullptr);
  WaveFileHeader header;
  ASSERT_TRUE(ReadWaveFileHeader(f, &header));
  EXPECT_EQ(header.format.channels, 1);
  EXPECT_EQ(header.format.samplesPerSecond, 11025u);
  EXPECT_EQ(header.format.bitsPerSample, 8);
  EXPECT_EQ(header.format.blockAlign, 1);
  EXPECT_EQ(header.format.averageBytesPerSecond, 11025u);
  // The odd-sized fact chunk is passed over, and dataSize is the five sample bytes.
  EXPECT_EQ(header.dataSize, 5u);
  uint8_t first = 0;
  // The header read leaves the file at the first sample byte, so the next read gives 1.
  EXPECT_EQ(ReadFromFile(f, &first, 1), 1u);
  EXPECT_EQ(first, 1);
  CloseFile(f);
}

TEST(WaveFileHeader, TruncatedHeadersFail) {
  const std::vector<uint8_t> whole = WaveBuilder::Build(WaveShape{}, {1, 2, 3, 4});
  // Cuts of the 44-byte plain header: nothing at all, only the RIFF and fmt headers at 20, the
  // format chunk one byte short at 35, no data header at 36, and the data header one byte short at
  // 43.
  for (size_t length : {size_t{0}, size_t{20}, size_t{35}, size_t{36}, size_t{43}}) {
    SCOPED_TRACE(length);
    TempFile file("wave_short");
    file.Write(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    SystemFile* f = OpenFileForReading(file.CPath());
    ASSERT_NE(f, nullptr);
    WaveFileHeader header;
    EXPECT_FALSE(ReadWaveFileHeader(f, &header));
    CloseFile(f);
  }
}

TEST(WaveFileHeader, DataAboveTheCapFailsEvenWhenTheFileHoldsIt) {
  TempFile file("wave_cap");
  WaveShape shape;
  // Two bytes over the cap, with the file then stretched to hold it all, so only the cap can
  // refuse it.
  shape.claimedDataSize = int64_t{kWaveDataCap} + 2;
  file.Write(WaveBuilder::Build(shape, {}));
  // A sparse tail makes the file long enough without writing it.
  ASSERT_EQ(truncate(file.CPath(), 44 + int64_t{kWaveDataCap} + 2), 0);
  SystemFile* f = OpenFileForReading(file.CPath());
  ASSERT_NE(f, nullptr);
  WaveFileHeader header;
  EXPECT_FALSE(ReadWaveFileHeader(f, &header));
  CloseFile(f);

  // Exactly the cap is accepted, so the limit includes it.
  shape.claimedDataSize = kWaveDataCap;
  file.Write(WaveBuilder::Build(shape, {}));
  ASSERT_EQ(truncate(file.CPath(), 44 + int64_t{kWaveDataCap}), 0);
  f = OpenFileForReading(file.CPath());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(ReadWaveFileHeader(f, &header));
  CloseFile(f);
}

}  // namespace

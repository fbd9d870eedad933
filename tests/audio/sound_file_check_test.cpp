// The sound-file checks both programs run before an audio library reads a
// file, the chunk walk of WAV files and the resampling both programs hear.
#include "desktop/sound_files/sound_file_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "desktop/sound_files/aiff_file.h"
#include "desktop/sound_files/pcm_frames.h"
#include "desktop/sound_files/wave_file.h"
#include "desktop/sound_files/plain_wave_stream.h"
#include "desktop/sound_files/sound_decoder.h"
#include "desktop/sound_files/stereo_fold.h"
#include "tests/audio/coded_waves.h"
#include "tests/audio/midi_files.h"
#include "tests/audio/support/synthesized_length.h"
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

// The sound played once at outputRate as the desktop's mixer hears it,
// alone and at full volume, as interleaved 16-bit stereo: ResampledLength
// frames into out.
void ResampleToStereo16(const PcmFrames& frames, uint32_t outputRate, int16_t* out) {
  const uint64_t step = ResampleStep(frames.format.samplesPerSecond, outputRate);
  const uint64_t length = ResampledLength(frames.count, step);
  uint64_t position = 0;
  for (uint64_t j = 0; j < length; ++j, position += step) {
    // Between two samples of the scale, so within it.
    const StereoSample sample = InterpolatePcmFrame(frames, position, false);
    out[2 * j] = static_cast<int16_t>(sample.left);
    out[2 * j + 1] = static_cast<int16_t>(sample.right);
  }
}

// The file with the size field of its format chunk changed.
std::vector<uint8_t> WithFormatSize(uint32_t size) {
  std::vector<uint8_t> bytes = Wave(Keep);
  for (int k = 0; k < 4; ++k) bytes[16 + k] = static_cast<uint8_t>(size >> (8 * k));
  return bytes;
}

TEST(WaveData, TheWalkFindsTheFormatAndTheSamplesWhereverTheyStand) {
  std::vector<uint8_t> twoFormats = Wave(Keep);
  twoFormats.insert(twoFormats.begin() + 36, twoFormats.begin() + 12, twoFormats.begin() + 36);
  std::vector<uint8_t> padded = Wave([](WaveShape& s) { s.listSize = 3; });
  padded.insert(padded.begin() + 23, 0);
  // The format chunk after the data, and a chunk after both.
  std::vector<uint8_t> formatLast = Wave(Keep);
  std::vector<uint8_t> format(formatLast.begin() + 12, formatLast.begin() + 36);
  formatLast.erase(formatLast.begin() + 12, formatLast.begin() + 36);
  formatLast.insert(formatLast.end(), format.begin(), format.end());
  for (const char* tail : {"LIST", "\4\0\0\0", "abcd"}) formatLast.insert(formatLast.end(), tail, tail + 4);
  std::vector<uint8_t> twoData = Wave(Keep);
  twoData.insert(twoData.end(), twoData.begin() + 36, twoData.begin() + 44);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
    uint32_t bytesHeld;
  } cases[] = {
      {"plain", Wave(Keep), nullptr, 400},
      {"LIST chunk first", Wave([](WaveShape& s) { s.listSize = 26; }), nullptr, 400},
      {"odd LIST chunk, no pad byte", Wave([](WaveShape& s) { s.listSize = 3; }), nullptr, 400},
      {"odd LIST chunk and its pad byte", padded, nullptr, 400},
      {"18-byte format chunk", Wave([](WaveShape& s) { s.formatChunkSize = 18; }), nullptr, 400},
      {"fact chunk", Wave([](WaveShape& s) { s.factSize = 4; }), nullptr, 400},
      {"extensible PCM", Wave([](WaveShape& s) { s.extensible = true; }), nullptr, 400},
      {"format chunk after the data", formatLast, nullptr, 400},
      {"data past the end", Wave([](WaveShape& s) { s.claimedDataSize = 0xFFFFFFFF; }), nullptr, 400},
      {"data shorter than its chunk's room", Wave([](WaveShape& s) { s.claimedDataSize = 100; }),
       nullptr, 100},
      {"two format chunks", twoFormats, kBadWaveChunks, 0},
      {"two data chunks", twoData, kBadWaveChunks, 0},
      {"format chunk of 14 bytes", Wave([](WaveShape& s) { s.formatChunkSize = 14; }),
       kBadWaveChunks, 0},
      {"format chunk past the end", WithFormatSize(1000), kBadWaveChunks, 0},
      {"no data chunk", Wave([](WaveShape& s) { s.dataId = "LIST"; }), kBadWaveChunks, 0},
      {"no RIFF file", BuildAiff(1, 44100, 16, 100), kBadWaveChunks, 0},
      {"no channels", Wave([](WaveShape& s) { s.channels = 0; }), kNoChannels, 0},
      {"no bits", Wave([](WaveShape& s) { s.bits = 0; }), kNoBits, 0},
      {"an MP3 coding", Wave([](WaveShape& s) { s.formatTag = 0x55; }), kUnknownCoding, 0},
      {"16-bit floating point", Wave([](WaveShape& s) { s.formatTag = 3; }), kUnknownCoding, 0},
      // The decoders keep two channels' state.
      {"IMA ADPCM of 3 channels", CodedFile(0x11, 4, 36, std::vector<uint8_t>(72, 0x17), 3),
       kUnknownCoding, 0},
      {"MS ADPCM of 3 channels", CodedFile(2, 4, 30, std::vector<uint8_t>(60, 0x17), 3),
       kUnknownCoding, 0},
      {"empty data", Wave(Keep, 0), kNoSamples, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile file(c.bytes);
    SoundData data;
    const char* fault = ReadWaveData(file.get(), &data);
    EXPECT_STREQ(fault ? fault : "none", c.fault ? c.fault : "none");
    if (fault) continue;
    EXPECT_EQ(data.rate, 44100u);
    EXPECT_EQ(data.byteCount, c.bytesHeld);
    EXPECT_EQ(data.frameCount, c.bytesHeld / 2);
    uint8_t first = 0;
    ASSERT_TRUE(SeekFile(file.get(), data.offset, SeekFrom::kStart));
    ASSERT_EQ(ReadFromFile(file.get(), &first, 1), 1u);
    EXPECT_EQ(first, 1);
  }
}

TEST(AiffData, TheRateIsTheWholePartOfItsExtendedNumber) {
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
    SoundData data;
    ASSERT_EQ(ReadAiffData(file.get(), &data), nullptr);
    EXPECT_EQ(data.rate, c.rate);
    EXPECT_EQ(data.channels, 2);
    EXPECT_EQ(data.bits, 16);
    EXPECT_EQ(data.frameCount, 10u);
  }
  std::vector<uint8_t> noSound = plain;
  noSound.resize(38);  // the common chunk alone
  OpenedFile file(noSound);
  SoundData data;
  EXPECT_STREQ(ReadAiffData(file.get(), &data), kBadAiffChunks);
}

TEST(SoundFileFault, WavAndAiffAreTheEnginesOtherKindsGoByTheirFirstBytes) {
  const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> mod(1084, 0);
  std::copy_n("M.K.", 4, mod.begin() + 1080);
  const std::vector<uint8_t> mp3 = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0};
  std::vector<uint8_t> s3m(96, 0);
  std::copy_n("SCRM", 4, s3m.begin() + 44);
  const std::string xmMark = "Extended Module: tune";
  const std::vector<uint8_t> xm(xmMark.begin(), xmMark.end());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"WAV", Wave(Keep), nullptr},
      {"WAV of 8 channels at 100 Hz",
       Wave([](WaveShape& s) { s.channels = 8, s.rate = 100; }, 1600), nullptr},
      {"WAV at 200,000 Hz", Wave([](WaveShape& s) { s.rate = 200000; }), nullptr},
      {"WAV of no channels", Wave([](WaveShape& s) { s.channels = 0; }), "no channels"},
      {"WAV of 9 channels", Wave([](WaveShape& s) { s.channels = 9; }, 1800), "too many channels"},
      {"WAV at 99 Hz", Wave([](WaveShape& s) { s.rate = 99; }), "sample rate too low"},
      {"WAV at 200,001 Hz", Wave([](WaveShape& s) { s.rate = 200001; }), "sample rate too high"},
      {"WAV without data", Wave([](WaveShape& s) { s.dataId = "LIST"; }), "bad WAV chunks"},
      {"AIFF", BuildAiff(2, 22050, 8, 100), nullptr},
      {"AIFF of no channels", BuildAiff(0, 22050, 8, 100), "no channels"},
      {"AIFF at 1 Hz", BuildAiff(2, 1, 8, 100), "sample rate too low"},
      {"FORM of another kind", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, "bad AIFF chunks"},
      {"FLAC", FlacHeader(), nullptr},
      {"OGG", ogg, nullptr},
      {"MOD", mod, nullptr},
      {"S3M, its mark at byte 44", s3m, nullptr},
      {"XM", xm, nullptr},
      {"IT", {'I', 'M', 'P', 'M', 0, 0, 0, 0}, nullptr},
      {"MP3 frame", mp3, nullptr},
      {"VOC", {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e'}, "no kind of sound this machine plays"},
      {"MIDI in a RIFF", RiffMidi(), "RIFF MIDI does not play on this machine"},
      {"three bytes", {'R', 'I', 'F'}, "no kind of sound this machine plays"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "no kind of sound this machine plays"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile file(c.bytes);
    SoundData data;
    const char* fault = SoundFileFault(file.get(), SoundFileKindOf(file.get()), kDesktopMusicLimits, &data);
    EXPECT_STREQ(fault ? fault : "none", c.fault ? c.fault : "none");
  }
}

// A MIDI file is handed on exactly when the synthesizer under both mixers
// renders time from one round of it: one it cannot read, or one that ends
// where it starts, it started again at once without end (SDL2_mixer's
// thread held the audio lock for good); one it plays was refused before.
TEST(SoundFileFault, MidiIsHandedOnExactlyWhenTheSynthesizerRendersTimeFromIt) {
  for (const MidiCase& c : MidiCases()) {
    SCOPED_TRACE(c.name);
    const double seconds = SynthesizedRoundSeconds(c.bytes);
    EXPECT_EQ(seconds > 0.0, c.lasts) << "the synthesizer renders " << seconds << " s a round";
    OpenedFile file(c.bytes);
    ASSERT_EQ(SoundFileKindOf(file.get()), SoundFileKind::kMidi);
    SoundData data;
    const char* fault = SoundFileFault(file.get(), SoundFileKind::kMidi, kDesktopMusicLimits, &data);
    EXPECT_EQ(fault == nullptr, seconds > 0.0)
        << (fault ? fault : "handed on") << "; the synthesizer renders " << seconds << " s a round";
    if (fault) EXPECT_THAT(fault, ::testing::AnyOf(::testing::StrEq("bad MIDI file"), ::testing::StrEq("no samples")));
  }
}

// The plain WAV stream of a file the desktop takes as music; null when it
// does not.
std::unique_ptr<PlainWaveStream> MusicStreamOf(SystemFile* file) {
  SoundData data;
  if (SoundFileFault(file, SoundFileKindOf(file), kDesktopMusicLimits, &data)) return nullptr;
  return PlainWaveStream::Open(file, data);
}

// Music of each coding reaches a library as the plain WAV the engine
// writes of its samples: one format chunk of 16-bit PCM, one data chunk,
// each size what follows.
TEST(PlainWaveStream, EachCodingBecomesPlainSamples) {
  std::vector<CodedWave> codings = CodedWaves();
  for (CodedWave& aiff : CodedWalkedFiles()) codings.push_back(aiff);
  for (const CodedWave& coded : codings) {
    SCOPED_TRACE(coded.name);
    OpenedFile file(coded.bytes);
    std::unique_ptr<PlainWaveStream> stream = MusicStreamOf(file.get());
    ASSERT_NE(stream, nullptr);
    const size_t samples = coded.heard.size();
    ASSERT_EQ(stream->Size(), 44 + 2 * samples);
    std::vector<uint8_t> plain(stream->Size() + 10, 0xEE);
    // Read in odd pieces, as a library may; a long file's over several of
    // the stream's own reads.
    uint32_t at = 0;
    for (uint32_t piece = 7; at < stream->Size(); piece += 6) {
      const uint32_t got = stream->ReadAt(at, plain.data() + at, piece);
      ASSERT_GT(got, 0u);
      at += got;
    }
    EXPECT_EQ(stream->ReadAt(at, plain.data() + at, 10), 0u);
    std::vector<int16_t> read;
    for (size_t i = 0; i < samples; ++i) {
      read.push_back(static_cast<int16_t>(plain[44 + 2 * i] | plain[45 + 2 * i] << 8));
    }
    EXPECT_EQ(FirstDifference(read, coded.heard), "");
    const std::vector<uint8_t> header(plain.begin(), plain.begin() + 44);
    WaveShape shape;
    shape.channels = coded.channels;
    std::vector<uint8_t> expected = WaveBuilder::Build(shape, {});
    for (int k = 0; k < 4; ++k) {
      expected[4 + k] = static_cast<uint8_t>((36 + 2 * samples) >> (8 * k));
      expected[40 + k] = static_cast<uint8_t>((2 * samples) >> (8 * k));
    }
    EXPECT_EQ(header, expected);
  }
}

// A file cut after the engine read its header: the decoder refuses it,
// rather than hand on what its buffer held before.
TEST(SoundDecoder, AFileCutWhileItIsReadIsRefused) {
  TempFile temp("cut");
  for (const char* coding : {"16-bit", "8-bit"}) {
    SCOPED_TRACE(coding);
    WaveShape shape;
    if (coding[0] == '8') shape.bits = 8;
    temp.Write(WaveBuilder::Build(shape, std::vector<uint8_t>(4000, 0x11)));
    SystemFile* file = OpenFileForReading(temp.CPath());
    ASSERT_NE(file, nullptr);
    SoundData data;
    ASSERT_EQ(ReadWaveData(file, &data), nullptr);
    ASSERT_EQ(truncate(temp.CPath(), 44 + 1000), 0);
    std::vector<int16_t> out(size_t{data.frameCount} * data.channels, 0x3333);
    SoundDecoder decoder(file, data);
    EXPECT_FALSE(decoder.Decode(0, data.frameCount, out.data()));
    EXPECT_TRUE(decoder.Decode(0, 100, out.data()));
    CloseFile(file);
  }
}

// The handheld's conversion of 16-bit frames gives what the desktop's
// mixer hears, sample for sample, at every step.
TEST(Resampling, DecodedFramesResampleAsTheMixerHearsThem) {
  for (uint16_t channels : {1, 2}) {
    for (uint32_t rate : {100u, 8000u, 11025u, 44100u, 48000u, 96000u, 200000u}) {
      SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate));
      const uint32_t count = 777;
      std::vector<int16_t> frames;
      for (uint32_t i = 0; i < count * channels; ++i) {
        frames.push_back(static_cast<int16_t>((i * 7919u) % 65536u - 32768));
      }
      WaveFormat format;
      format.formatTag = kWaveFormatPcm;
      format.channels = channels;
      format.samplesPerSecond = rate;
      format.blockAlign = static_cast<uint16_t>(2 * channels);
      format.bitsPerSample = 16;
      const PcmFrames pcm{reinterpret_cast<const uint8_t*>(frames.data()), format, count};
      const uint64_t length = ResampledLength(count, ResampleStep(rate, 44100));
      std::vector<int16_t> heard(length * 2);
      ResampleToStereo16(pcm, 44100, heard.data());
      for (uint16_t c = 0; c < channels; ++c) frames.push_back(frames[(count - 1) * channels + c]);
      std::vector<int16_t> converted(length * 2 + 2, 0x5555);
      ResampleSamplesToStereo16(frames.data(), channels, count, rate, 44100, converted.data());
      EXPECT_EQ(converted[length * 2], 0x5555);  // nothing past the end
      converted.resize(length * 2);
      EXPECT_EQ(converted, heard);
    }
  }
}

// Sounds of more than two channels are heard where their speakers stand:
// left ones left, right ones right, centre ones half to each side, the
// low-frequency one not at all; each side the weighted mean of its shares.
TEST(StereoFold, EachChannelGoesWhereItsSpeakerStands) {
  const struct {
    const char* name;
    uint32_t mask;
    std::vector<int16_t> frame;
    int16_t left;
    int16_t right;
  } cases[] = {
      {"3: front pair and centre", 0, {600, 1200, 3000}, 1400, 1800},
      {"4: front and back pairs", 0, {400, 800, 1200, 1600}, 800, 1200},
      {"5: front pair, centre, back pair", 0, {100, 200, 300, 400, 500}, 260, 340},
      {"6: 5.1, its low frequencies left out", 0, {300, 600, 900, 30000, 1500, 1800}, 900, 1140},
      {"7: 6.1", 0, {100, 200, 300, 30000, 500, 600, 700}, 366, 433},
      {"8: 7.1", 0, {100, 200, 300, 30000, 500, 600, 700, 800}, 414, 500},
      {"4 by the mask: front pair, centre, back centre", 0x107, {400, 800, 1200, 1600}, 900, 1100},
      {"3 by a mask of right speakers alone", 0x422, {300, 600, 900}, 600, 600},
      {"3 by a mask of one speaker, the rest centre", 0x1, {300, 600, 900}, 525, 750},
      {"3 by a mask of left speakers alone: front, back, front of centre", 0x51, {300, 600, 900},
       600, 600},
      {"3 by a mask of left speakers alone: front, back, side", 0x211, {400, 1000, 1600}, 1000, 1000},
      {"the loudest does not clip", 0, {-32768, -32768, -32768, 0, -32768, -32768}, -32768,
       -32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> samples = c.frame;
    samples.insert(samples.end(), c.frame.begin(), c.frame.end());
    const auto channels = static_cast<uint32_t>(c.frame.size());
    ASSERT_EQ(FoldToStereo(samples.data(), 2, channels, c.mask), 2u);
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 4),
              (std::vector<int16_t>{c.left, c.right, c.left, c.right}));
  }
  for (uint32_t channels : {1u, 2u}) {
    std::vector<int16_t> samples = {100, 200, 300, 400};
    EXPECT_EQ(FoldToStereo(samples.data(), 4 / channels, channels, 0), channels);
    EXPECT_EQ(samples, (std::vector<int16_t>{100, 200, 300, 400}));
  }
}

// Music of more than two channels reaches a library as two, folded by the
// engine, the speakers of the extensible form's mask read from its file.
TEST(PlainWaveStream, MoreThanTwoChannelsReachALibraryAsTwo) {
  for (const WideWave& wide : WideWaves(3000)) {
    SCOPED_TRACE(wide.name);
    OpenedFile file(wide.bytes);
    std::unique_ptr<PlainWaveStream> stream = MusicStreamOf(file.get());
    ASSERT_NE(stream, nullptr);
    std::vector<uint8_t> plain(stream->Size());
    ASSERT_EQ(stream->ReadAt(0, plain.data(), static_cast<uint32_t>(plain.size())), plain.size());
    WaveShape stereo;
    stereo.channels = 2;
    const std::vector<int16_t> heard = {wide.heard.first, wide.heard.second};
    EXPECT_EQ(plain, WaveBuilder::Build(stereo, WaveBuilder::Repeated16(heard, 3000)));
  }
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

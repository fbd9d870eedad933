/*
 * Tests the member codec and the archive reader. The reader turns a requested file name into
 * either a file on disk or a member extracted into a private temporary folder. The codec tests
 * round-trip several inputs and feed damaged streams to the decoder. The fixture points
 * engineSettings' media and music archive pointers at its two readers, so SetPaketteNames acts on
 * them. Aim resets a reader to one archive path, and Resolve fills out_ with 'x' before each call,
 * so stale text cannot pass a check. The archive tests cover name matching, naming of extracted
 * files, each reader deleting its own previous file, and refusal of unusable or corrupt archives.
 */
#include "core/pakette_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "core/engine_settings.h"
#include "core/pakette_codec.h"
#include "core/system_files.h"
#include "core/temp_folder.h"
#include "tests/support/pakette_builder.h"
#include "tests/support/scratch_folder.h"

namespace {

// A times of zero or less gives an empty string.
std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// A linear congruential generator with a fixed seed gives the same bytes for the same n on every
// run. Each byte is the top byte of the state, because the low bits of such a generator repeat
// after short cycles.
std::string Noise(size_t n) {
  std::string bytes(n, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Reinterprets the string's bytes in place, so the pointer is only valid while s lives and is
// unchanged.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The inputs are empty, one byte, 96000 bytes of repeated text and 10000 bytes of noise. Together
// they cover the trivial, the highly repetitive and the nearly incompressible cases.
TEST(PaketteCodec, EncodeThenDecodeGivesTheInputBack) {
  for (const std::string& input :
       {std::string(), std::string("a"), Repeat("sprite data ", 8000), Noise(10000)}) {
    PaketteCodec encoder;
    const int32_t stored = encoder.Encode(Bytes(input), static_cast<int32_t>(input.size()));
    ASSERT_EQ(stored, encoder.outputLength);
    // Every encoded member starts with a 4-byte size field, even for empty input. It is read back
    // here with memcpy in host byte order.
    ASSERT_GE(stored, 4);
    int32_t size;
    std::memcpy(&size, encoder.output, 4);
    EXPECT_EQ(size, static_cast<int32_t>(input.size()));

    PaketteCodec decoder;
    EXPECT_EQ(decoder.Decode(encoder.output, stored), static_cast<int32_t>(input.size()));
    EXPECT_FALSE(decoder.Failed());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoder.output), decoder.outputLength), input);
  }
}

// Each damaged member must be reported through Failed(), and the decoder's output must stay
// bounded.
TEST(PaketteCodec, CorruptMembersFailWithoutOverrun) {
  PaketteCodec encoder;
  const std::string text = Repeat("hello archive ", 200);
  encoder.Encode(Bytes(text), static_cast<int32_t>(text.size()));
  const std::string good(reinterpret_cast<char*>(encoder.output), encoder.outputLength);

  // Copies the good stream and overwrites only its leading 4-byte size field, so the compressed
  // bytes stay intact.
  auto withSize = [&](int32_t size) {
    std::string bytes = good;
    std::memcpy(bytes.data(), &size, 4);
    return bytes;
  };
  const struct {
    const char* what;
    std::string stored;
  } cases[] = {
      {"shorter than its size field", "\x01\x00"},
      {"negative size", withSize(-1)},
      {"size above the cap", withSize(PaketteCodec::kMaxMemberSize + 1)},
      {"size below what the stream makes", withSize(static_cast<int32_t>(text.size()) - 1)},
      {"size above what the stream makes", withSize(static_cast<int32_t>(text.size()) + 1)},
      {"truncated stream", good.substr(0, good.size() / 2)},
      {"stream of noise", good.substr(0, 4) + Noise(300)},
      {"size no stream of that length can make", withSize(static_cast<int32_t>(good.size()) * 256)},
  };
  for (const auto& c : cases) {
    PaketteCodec decoder;
    decoder.Decode(Bytes(c.stored), static_cast<int32_t>(c.stored.size()));
    EXPECT_TRUE(decoder.Failed()) << c.what;
    // Even when the declared size is far larger, the output length may not exceed the real text
    // length plus one.
    EXPECT_LE(decoder.outputLength, static_cast<int32_t>(text.size()) + 1) << c.what;
  }
  // Sizes that cannot be right are refused before anything is allocated.
  PaketteCodec decoder;
  // good.size() * 256 is a size that no stream of this length decodes to. Output staying null
  // shows no buffer was allocated for it.
  decoder.Decode(Bytes(withSize(static_cast<int32_t>(good.size()) * 256)), static_cast<int32_t>(good.size()));
  EXPECT_EQ(decoder.output, nullptr);
}

class PaketteArchiveTest : public ScratchFolder {
 protected:
  // The readers are fixture members, so each test starts with fresh readers that engine code
  // reaches through engineSettings.
  void SetUp() override {
    ScratchFolder::SetUp();
    engineSettings.mediaArchive = &media_;
    engineSettings.musicArchive = &music_;
  }

  // Assigning a default-constructed reader clears enabled state and lastTempFile left by an
  // earlier Aim. snprintf cuts paths longer than archivePath.
  void Aim(PaketteArchive& reader, const std::string& archive) {
    reader = PaketteArchive();
    std::snprintf(reader.archivePath, sizeof reader.archivePath, "%s", archive.c_str());
  }

  // Filling with 'x' and ending with a terminator lets tests tell an untouched buffer from one
  // that was cleared or written.
  int32_t Resolve(PaketteArchive& reader, const char* name) {
    std::memset(out_, 'x', sizeof out_);
    out_[sizeof out_ - 1] = '\0';
    return ResolvePaketteFile(&reader, name, out_, sizeof out_);
  }

  // Extracted files are named TempFolder() + "quorral-<uid>/pkt" + two letters + member name. The
  // test on offset and size shows where the letters come from.
  std::string ExtractedPath(char first, char second, const std::string& name) const {
    return TempFolder() + "quorral-" + std::to_string(getuid()) + "/pkt" + first + second + name;
  }

  // Files left in the private extraction folder.
  int ExtractedFileCount() const {
    const std::string folder = TempFolder() + "quorral-" + std::to_string(getuid());
    if (!Exists(folder)) return 0;
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      (void)entry;
      ++n;
    }
    return n;
  }

  PaketteArchive media_;
  PaketteArchive music_;
  char out_[4096];
};

TEST_F(PaketteArchiveTest, FindsMembersByLastComponentInAnyCase) {
  // Runs once with the builder's flag off and once with it on, so both directory forms are
  // searched the same way.
  for (bool negative : {false, true}) {
    WriteFile("media.pkx", PaketteBuilder(negative)
                               .AddFile("other.png", "other")
                               .AddFile("Pause.PNG", "pause bytes")
                               .Build());
    Aim(media_, "media.pkx");
    // Only the last component of the request is compared, ignoring case, so "misc/pause.png" finds
    // the member "Pause.PNG".
    ASSERT_EQ(Resolve(media_, "misc/pause.png"), 1) << negative;
    EXPECT_EQ(ReadFile(out_), "pause bytes");
    // A backslash also separates components.
    ASSERT_EQ(Resolve(media_, "MISC\\PAUSE.png"), 1);
    EXPECT_EQ(ReadFile(out_), "pause bytes");
    // The reader records the path it handed out, so it can delete that file on the next resolve.
    EXPECT_STREQ(media_.lastTempFile, out_);
  }
}

TEST_F(PaketteArchiveTest, TemporaryFileIsNamedFromOffsetAndSize) {
  // A member stored in exactly 1000 bytes at offset 300 gives the letters S
  // and Y.
  std::string content;
  std::string stored;
  // Tries noise lengths from 900 upward until the encoded member is exactly 1000 bytes. Noise
  // barely compresses, so a length near 1000 is expected to hit. The assertion below fails the
  // test if none does.
  for (size_t n = 900; n < 1000 && stored.size() != 1000; ++n) {
    content = Noise(n);
    PaketteCodec codec;
    codec.Encode(Bytes(content), static_cast<int32_t>(n));
    stored.assign(reinterpret_cast<char*>(codec.output), codec.outputLength);
  }
  ASSERT_EQ(stored.size(), 1000u);
  // The 300-byte prefix passed to Build places the member at offset 300.
  WriteFile("media.pkx", PaketteBuilder().AddStored("Hero.bmp", stored).Build(std::string(300, 'p')));
  Aim(media_, "media.pkx");
  ASSERT_EQ(Resolve(media_, "HERO.BMP"), 1);
  EXPECT_EQ(std::string(out_), ExtractedPath('S', 'Y', "Hero.bmp"));
  EXPECT_EQ(ReadFile(out_), content);
}

// A file that exists on disk is returned under the caller's own spelling, and nothing is
// extracted.
TEST_F(PaketteArchiveTest, FileOnDiskWinsAndKeepsItsName) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("a.txt", "from archive").Build());
  std::filesystem::create_directory("misc");
  WriteFile("misc/a.txt", "on disk");
  Aim(media_, "media.pkx");
  ASSERT_EQ(Resolve(media_, "misc/a.txt"), 1);
  EXPECT_STREQ(out_, "misc/a.txt");
  // Case of the last component is found as the desktop finds it.
  ASSERT_EQ(Resolve(media_, "misc\\A.TXT"), 1);
  EXPECT_STREQ(out_, "misc\\A.TXT");
  EXPECT_EQ(ExtractedFileCount(), 0);
}

// Another program loading the same media at the same moment neither hides
// a file on disk nor turns the archive off.
TEST_F(PaketteArchiveTest, MediaAnotherReaderIsLoadingStayFound) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("a.txt", "from archive").Build());
  WriteFile("b.txt", "on disk");
  Aim(media_, "media.pkx");
  SystemFile* archive = OpenFileForSharedReading("media.pkx");
  SystemFile* file = OpenFileForSharedReading("b.txt");
  // Both files are open for shared reading by this test while resolving, which must neither miss
  // the disk file nor disable the reader.
  ASSERT_NE(archive, nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Resolve(media_, "b.txt"), 1);
  EXPECT_STREQ(out_, "b.txt");
  ASSERT_EQ(Resolve(media_, "a.txt"), 1);
  EXPECT_EQ(ReadFile(out_), "from archive");
  EXPECT_EQ(media_.enabled, 1);
  CloseFile(archive);
  CloseFile(file);
}

// With two members matching the same name regardless of case, the earlier one wins.
TEST_F(PaketteArchiveTest, FirstOfTwoEqualNamesIsExtracted) {
  WriteFile("media.pkx",
            PaketteBuilder().AddFile("dup.txt", "first").AddFile("DUP.txt", "second").Build());
  Aim(media_, "media.pkx");
  ASSERT_EQ(Resolve(media_, "dup.txt"), 1);
  EXPECT_EQ(ReadFile(out_), "first");
}

// A member name holding a separator can never equal a last component, so such members are
// unreachable. The member "..", by contrast, is reached through "x/..".
TEST_F(PaketteArchiveTest, MemberNamesWithFoldersAreNeverFound) {
  WriteFile("media.pkx", PaketteBuilder()
                             .AddFile("misc/pause.png", "a")
                             .AddFile("..\\evil.txt", "b")
                             .AddFile("..", "c")
                             .Build());
  Aim(media_, "media.pkx");
  EXPECT_EQ(Resolve(media_, "misc/pause.png"), 0);
  EXPECT_EQ(Resolve(media_, "..\\evil.txt"), 0);
  EXPECT_EQ(Resolve(media_, "evil.txt"), 0);
  // ".." is a plain name inside the private folder, never its parent.
  ASSERT_EQ(Resolve(media_, "x/.."), 1);
  // The extracted file's name starts with "pkt", which shows ".." was written as a file inside the
  // private folder.
  EXPECT_EQ(std::string(out_).substr(std::string(out_).rfind('/') + 1).substr(0, 3), "pkt");
  EXPECT_EQ(ReadFile(out_), "c");
  EXPECT_TRUE(media_.enabled);
}

// A zero-length member still produces a file, so callers can open it.
TEST_F(PaketteArchiveTest, ZeroSizeMemberExtractsToAnEmptyFile) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("empty.dat", "").Build());
  Aim(media_, "media.pkx");
  ASSERT_EQ(Resolve(media_, "empty.dat"), 1);
  EXPECT_TRUE(Exists(out_));
  EXPECT_EQ(ReadFile(out_), "");
}

TEST_F(PaketteArchiveTest, NegativeOffsetsSurviveBytesPutInFront) {
  const std::string archive = PaketteBuilder(true).AddFile("tune.ogg", "music").Build();
  // 5000 bytes are put before the archive, as in an archive appended to a program. With the
  // builder's flag set, the member must still be found.
  WriteFile("game.exe", std::string(5000, 'E') + archive);
  Aim(music_, "game.exe");
  ASSERT_EQ(Resolve(music_, "sounds/tune.ogg"), 1);
  EXPECT_EQ(ReadFile(out_), "music");
}

// A reader deletes only the file it handed out last. This happens when it resolves again, whatever
// the outcome, or when its archive name changes.
TEST_F(PaketteArchiveTest, EachReaderDeletesOnlyItsOwnLastFile) {
  WriteFile("media.pkx",
            PaketteBuilder().AddFile("a.png", "a").AddFile("b.png", "b").AddFile("c.ogg", "c").Build());
  Aim(media_, "media.pkx");
  Aim(music_, "media.pkx");
  ASSERT_EQ(Resolve(music_, "c.ogg"), 1);
  const std::string musicFile = out_;
  ASSERT_EQ(Resolve(media_, "a.png"), 1);
  const std::string first = out_;
  ASSERT_EQ(Resolve(media_, "b.png"), 1);
  EXPECT_FALSE(Exists(first));
  const std::string second = out_;
  // Deleted also when the next resolve fails or finds the file on disk.
  EXPECT_EQ(Resolve(media_, "missing.png"), 0);
  EXPECT_FALSE(Exists(second));
  ASSERT_EQ(Resolve(media_, "a.png"), 1);
  const std::string third = out_;
  WriteFile("disk.txt", "d");
  ASSERT_EQ(Resolve(media_, "disk.txt"), 1);
  EXPECT_FALSE(Exists(third));
  // Returning a disk file leaves no extracted file to track, so lastTempFile is emptied.
  EXPECT_EQ(media_.lastTempFile[0], '\0');
  EXPECT_TRUE(Exists(musicFile));

  // An empty music name deletes the music reader's last file and clears its path, while the media
  // reader keeps its archive.
  SetPaketteNames(BasicString("media.pkx"), BasicString(""));
  EXPECT_FALSE(Exists(musicFile));
  EXPECT_STREQ(music_.archivePath, "");
  EXPECT_STREQ(media_.archivePath, "media.pkx");
}

TEST_F(PaketteArchiveTest, TheReadersNeverShareAnExtractedFile) {
  // One member, one archive, both readers: a miss on the media reader must
  // not take the file the music reader handed out.
  WriteFile("media.pkx", PaketteBuilder().AddFile("intro.ogg", "sound").Build());
  Aim(media_, "media.pkx");
  Aim(music_, "media.pkx");
  ASSERT_EQ(Resolve(music_, "intro.ogg"), 1);
  const std::string musicFile = out_;
  ASSERT_EQ(Resolve(media_, "intro.ogg"), 1);
  // Two readers extracting the same member get different files, so one reader deleting its file
  // cannot remove the other's.
  EXPECT_NE(std::string(out_), musicFile);
  EXPECT_EQ(Resolve(media_, "missing.png"), 0);
  EXPECT_EQ(ReadFile(musicFile), "sound");
}

TEST_F(PaketteArchiveTest, UnusableArchivesDisableTheReaderForGood) {
  std::filesystem::create_directory("folder.pkx");
  WriteFile("nomagic.pkx", "this file is no archive at all");
  const std::string good = PaketteBuilder().AddFile("a.png", "a").Build();
  // An empty path, a folder, a missing file and a file without the archive's signature all disable
  // the reader. They also leave the caller's buffer untouched.
  for (const char* path : {"", "folder.pkx", "missing.pkx", "nomagic.pkx"}) {
    Aim(media_, path);
    std::strcpy(out_, "kept");
    EXPECT_EQ(ResolvePaketteFile(&media_, "a.png", out_, sizeof out_), 0) << path;
    EXPECT_STREQ(out_, "kept") << path;
    EXPECT_EQ(media_.enabled, 0) << path;
  }
  // A disabled reader does not look again, even once the archive is good.
  WriteFile("nomagic.pkx", good);
  // Once disabled, the reader answers 0 without reopening the archive. Only SetPaketteNames turns
  // it back on.
  EXPECT_EQ(Resolve(media_, "a.png"), 0);
  SetPaketteNames(BasicString("nomagic.pkx"), BasicString("nomagic.pkx"));
  EXPECT_EQ(media_.enabled, 1);
  EXPECT_EQ(Resolve(media_, "a.png"), 1);
}

// A file too short to hold the header answers not found and clears out_. Unlike the cases above,
// the reader stays enabled.
TEST_F(PaketteArchiveTest, ShortFileAnswersNotFoundAndStaysEnabled) {
  WriteFile("short.pkx", "pkX");
  Aim(media_, "short.pkx");
  EXPECT_EQ(Resolve(media_, "a.png"), 0);
  EXPECT_STREQ(out_, "");
  EXPECT_EQ(media_.enabled, 1);
}

// Each case must answer 0, clear out_ and leave no half-written file in the private folder.
TEST_F(PaketteArchiveTest, CorruptArchivesAnswerNotFoundAndLeaveNoFile) {
  PaketteCodec codec;
  const std::string text = Repeat("abcdefgh", 300);
  codec.Encode(Bytes(text), static_cast<int32_t>(text.size()));
  const std::string stored(reinterpret_cast<char*>(codec.output), codec.outputLength);

  std::string farDirectory = PaketteBuilder().AddFile("a.png", "a").Build();
  farDirectory[farDirectory.size() - 1] = 0x40;  // directory offset far past the end
  std::string beforeStart = PaketteBuilder(true).AddFile("a.png", "a").Build();
  // Changing the second-to-last byte turns the builder's negative directory offset into one far
  // before the archive's start.
  beforeStart[beforeStart.size() - 2] = static_cast<char>(0x80);  // a large negative offset

  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"size past the end", PaketteBuilder().AddEntry("a.png", 0, 100000).Build()},
      {"offset past the end", PaketteBuilder().AddEntry("a.png", 1 << 30, 10).Build()},
      {"negative size", PaketteBuilder().AddEntry("a.png", 0, -20).Build()},
      {"size below the header", PaketteBuilder().AddEntry("a.png", 0, 3).Build()},
      {"negative offset", PaketteBuilder().AddEntry("a.png", -5, 4).Build()},
      {"truncated stream", PaketteBuilder().AddStored("a.png", stored.substr(0, 40)).Build()},
      {"directory past the end", farDirectory},
      {"directory before the start", beforeStart},
      {"entry cut short", std::string("\x05" "a.png" "\x01\x02", 8) + std::string("pkX\0\0\0\0", 7)},
  };
  for (const auto& c : cases) {
    WriteFile("bad.pkx", c.archive);
    Aim(media_, "bad.pkx");
    EXPECT_EQ(Resolve(media_, "a.png"), 0) << c.what;
    EXPECT_STREQ(out_, "") << c.what;
    // A failed extraction must remove whatever it began to write.
    EXPECT_EQ(ExtractedFileCount(), 0) << c.what;
  }
}

TEST_F(PaketteArchiveTest, PathThatDoesNotFitTheBufferAnswersZero) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("a.png", "a").Build());
  Aim(media_, "media.pkx");
  char small[16] = "a.png";
  // The 16-byte buffer cannot hold the extracted path, so the call fails before extracting
  // anything and records no temporary file.
  EXPECT_EQ(ResolvePaketteFile(&media_, small, small, sizeof small), 0);
  EXPECT_EQ(ExtractedFileCount(), 0);
  EXPECT_EQ(media_.lastTempFile[0], '\0');
  // A name on disk that does not fit is refused too.
  WriteFile("a-rather-long-name.txt", "x");
  char tiny[8];
  // The 22-character disk name does not fit in 8 bytes, so finding it on disk still answers 0.
  EXPECT_EQ(ResolvePaketteFile(&media_, "a-rather-long-name.txt", tiny, sizeof tiny), 0);
}

TEST_F(PaketteArchiveTest, ResolvesInPlaceInTheNamesOwnBuffer) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("a.png", "in place").Build());
  Aim(media_, "media.pkx");
  char name[4096] = "sprites/A.PNG";
  // Name and output share one buffer, so the name must be fully used before the path is written
  // over it.
  ASSERT_EQ(ResolvePaketteFile(&media_, name, name, sizeof name), 1);
  EXPECT_EQ(ReadFile(name), "in place");
  // An empty name answers 0 and empties the buffer.
  EXPECT_EQ(ResolvePaketteFile(&media_, "", name, sizeof name), 0);
  EXPECT_STREQ(name, "");
}

// Member names up to the format's 255 bytes are served. One too long to
// follow the five letters of the extracted file's name gets a shorter name
// of its own, its extension kept; two that differ only where the names are
// cut get two files.
TEST_F(PaketteArchiveTest, MembersWithNamesUpToTheFormatsLimitAreServed) {
  // With the five-letter prefix "pkt" plus two letters, a 250-byte name makes a 255-byte file
  // name, while 251 bytes would make 256. The names b255 and c255 differ only at byte 250, past
  // where a long name is cut. d255 has no extension at all.
  const std::string a250 = std::string(246, 'a') + ".png";
  const std::string a251 = std::string(247, 'a') + ".png";
  const std::string b255 = std::string(250, 'b') + "x.png";
  const std::string c255 = std::string(250, 'b') + "y.png";
  const std::string d255(255, 'd');
  const std::string names[] = {a250, a251, b255, c255, d255};
  PaketteBuilder builder;
  // substr(250) gives each member different content: "" for a250, "g" for a251, "x.png", "y.png"
  // and "ddddd". This lets a wrong file be detected.
  for (const std::string& name : names) builder.AddFile(name, "bytes of " + name.substr(250));
  WriteFile("media.pkx", builder.Build());
  Aim(media_, "media.pkx");
  std::set<std::string> files;
  for (const std::string& name : names) {
    ASSERT_EQ(Resolve(media_, name.c_str()), 1) << name.size();
    const std::string path = out_;
    const std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(ReadFile(path), "bytes of " + name.substr(250)) << name.size();
    EXPECT_LE(file.size(), 255u) << name.size();
    EXPECT_EQ(file.substr(0, 3), "pkt") << name.size();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
      // The extension is checked only for names with a dot, so d255 skips this check.
      EXPECT_EQ(file.substr(file.rfind('.')), name.substr(dot));
    }
    // A name that fits is kept whole.
    if (name.size() <= 250) {
      EXPECT_EQ(file.substr(5), name);
    }
    files.insert(file);
  }
  EXPECT_EQ(std::string(out_).rfind(PrivateTemporaryFolder(), 0), 0u);
  // Five distinct files show that no two cut names collided.
  EXPECT_EQ(files.size(), 5u);
}

TEST_F(PaketteArchiveTest, ExtractionFolderIsPrivateAndLinksAreNotFollowed) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("a.png", "a").Build());
  Aim(media_, "media.pkx");
  ASSERT_EQ(Resolve(media_, "a.png"), 1);
  const std::string folder = PrivateTemporaryFolder();
  struct stat info;
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  // Only the owner may read, write or enter the extraction folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A link planted where the member will be written is replaced, and the
  // file it points at is left alone.
  const std::string path = out_;
  WriteFile("victim.txt", "untouched");
  std::filesystem::remove(path);
  // Replaces the extracted file with a link to a file in the work folder. The next resolve must
  // write a regular file in its place and leave the target unchanged.
  std::filesystem::create_symlink(WorkFolder() + "victim.txt", path);
  ASSERT_EQ(Resolve(media_, "a.png"), 1);
  EXPECT_EQ(ReadFile("victim.txt"), "untouched");
  EXPECT_FALSE(std::filesystem::is_symlink(out_));
}

}  // namespace

// Frame dumps and frame sums on a machine other users share: in a folder
// another user may write, with links it put under the names they write to
// a file of the writer's, the writer's file keeps its bytes, whoever runs
// the program (root, or an ordinary user beside the other).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "handheld/display/careful_host_file.h"
#include "handheld/display/png_frame_dump.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/intruder.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/write_paths.h"

namespace {

class FrameDumpTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    ASSERT_EQ(chmod(Card("").c_str(), 0755), 0);
  }

  // The writer's own notes, and the folder the dumps go to, as a row lays
  // them out; the second user's links to the notes under the names.
  void LayOut(mode_t folderMode, uid_t writer, gid_t group) {
    std::filesystem::remove_all(Card("/frames"));
    std::filesystem::remove_all(Card("/home"));
    MakeFolder("/frames");
    MakeFolder("/home");
    ASSERT_EQ(chmod(Card("/frames").c_str(), folderMode), 0);
    PlaceUsersFile(Card("/home/notes.txt"), {0644, writer, group});
    Intruder second;
    ASSERT_TRUE(second.Ready()) << second.Why();
    for (const char* name : {"/frames/frame-000001.png", "/frames/sums.txt"}) {
      ASSERT_EQ(second.PlantLink(Card(name), Card("/home/notes.txt")), "ok") << name;
    }
  }

  // What is left in the dump folder beside the names written: nothing of a
  // write's own.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> left;
    for (const std::string& name : Entries("/frames")) {
      if (name != "frame-000001.png" && name != "sums.txt" && name != "fresh.txt") {
        left.push_back(name);
      }
    }
    return left;
  }
};

// The frame goes where the link was, as a file of the writer's, unless the
// folder keeps another user's name from it (sticky); the sums refuse a
// link to a file, and a new name takes them.
TEST_F(FrameDumpTest, NoFrameOrSumWritesThroughALinkAnotherUserPlanted) {
  REQUIRE_THE_ORDINARY_USER();
  const struct {
    const char* who;
    bool ordinaryUser;
    uid_t uid;
    gid_t gid;
  } writers[] = {{"root", false, 0, 0}, {"the ordinary user", true, kOrdinaryUser, kOrdinaryGroup}};
  for (const auto& writer : writers) {
    for (const mode_t folder : {mode_t{01777}, mode_t{0777}}) {
      const std::string what = std::string(writer.who) + (folder == 01777 ? ", sticky" : ", open");
      LayOut(folder, writer.uid, writer.gid);
      const OrdinaryUserRun run = RunInChild(
          [&] {
            umask(022);
            std::vector<uint16_t> pixels(kDisplayWidth * kDisplayHeight, 0xF800);
            PngFrameDump dump(Card("/frames"));
            dump.ShowFrame(pixels.data());
            std::string answer = std::to_string(dump.FramesWritten());
            answer += OpenOutputStream(Card("/frames/sums.txt")) ? " sums" : " refused";
            std::FILE* fresh = OpenOutputStream(Card("/frames/fresh.txt"));
            answer += fresh && std::fputs("000001 1\n", fresh) >= 0 && std::fclose(fresh) == 0
                          ? " fresh"
                          : " none";
            return answer;
          },
          "", writer.ordinaryUser);
      ASSERT_TRUE(run.ran) << run.why;
      const bool replaceable = !(writer.ordinaryUser && folder == 01777);
      EXPECT_EQ(run.answer, replaceable ? "1 refused fresh" : "0 refused fresh") << what;
      EXPECT_EQ(ReadCardFile("/home/notes.txt"), kUsersFile) << what;
      EXPECT_EQ(AccessOf(Card("/home/notes.txt")), (Access{0644, writer.uid, writer.gid})) << what;
      if (replaceable) {
        EXPECT_EQ(AccessOf(Card("/frames/frame-000001.png")),
                  (Access{0644, writer.uid, writer.gid}))
            << what;
        EXPECT_EQ(ReadCardFile("/frames/frame-000001.png").substr(1, 3), "PNG") << what;
      }
      EXPECT_EQ(ReadCardFile("/frames/fresh.txt"), "000001 1\n") << what;
      EXPECT_EQ(AccessOf(Card("/frames/fresh.txt")), (Access{0644, writer.uid, writer.gid}))
          << what;
      EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << what;
    }
  }
}

// The sums go to a device or a pipe as they are, named or through a link
// (never made, emptied or waited for), and to nothing that is no file.
TEST_F(FrameDumpTest, SumsGoToADeviceOrAPipeAsItIs) {
  MakeFolder("/out");
  ASSERT_EQ(mkfifo(Card("/out/pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", Card("/out/null").c_str()), 0);
  ASSERT_EQ(symlink("pipe", Card("/out/to-pipe").c_str()), 0);
  ASSERT_EQ(symlink("missing", Card("/out/dangling").c_str()), 0);
  for (const char* name : {"/dev/null", "/dev/full"}) {
    std::FILE* stream = OpenOutputStream(name);
    EXPECT_NE(stream, nullptr) << name;
    if (stream) std::fclose(stream);
  }
  std::FILE* null = OpenOutputStream(Card("/out/null"));
  EXPECT_NE(null, nullptr);
  if (null) std::fclose(null);
  EXPECT_TRUE(std::filesystem::is_symlink(Card("/out/null")));
  // A pipe with no reader is not waited for; with one, it takes the lines.
  EXPECT_EQ(OpenOutputStream(Card("/out/pipe")), nullptr);
  std::FILE* reader = std::fopen(Card("/out/pipe").c_str(), "r+");
  ASSERT_NE(reader, nullptr);
  std::FILE* through = OpenOutputStream(Card("/out/to-pipe"));
  ASSERT_NE(through, nullptr);
  std::fputs("000001 2\n", through);
  std::fclose(through);
  char line[16] = {};
  EXPECT_NE(std::fgets(line, sizeof line, reader), nullptr);
  EXPECT_STREQ(line, "000001 2\n");
  std::fclose(reader);
  for (const char* name : {"/out/dangling", "/out"}) {
    EXPECT_EQ(OpenOutputStream(Card(name)), nullptr) << name;
  }
  EXPECT_FALSE(CardHas("/out/missing"));
}

}  // namespace

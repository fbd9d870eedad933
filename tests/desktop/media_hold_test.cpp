// Music playing, a movie playing and a picture being read hold their file
// for as long as they read it: while they do, another program's write of it
// goes only by a rename, which leaves them the old bytes whole, and a file
// that only a write in place would keep (one with a second name) is not
// written; the copy onto it is refused and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/file_system_commands.h"
#include "desktop/image/image_file.h"
#include "desktop/media/media_window.h"
#include "desktop/media/movie_input.h"
#include "desktop/media/music_player.h"
#include "tests/desktop/movie_builder.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/test_folder.h"

namespace {

std::string BytesOf(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()))) > 0;) {
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A reader of a medium, opened on a file and held until the pointer goes;
// null when it could not open it.
struct MediaReader {
  const char* what;
  EncodedMedia media;
  std::function<std::shared_ptr<void>(const std::string& path)> open;
};

class MediaHoldTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Make("quorral-media-hold")); }
  void TearDown() override { folder_.Remove(); }
  std::string Path(const char* name) const { return folder_.Path() + "/" + name; }

  TestFolder folder_;
};

TEST_F(MediaHoldTest, AMediumHoldsItsFileWhileItIsRead) {
  EncodedMedia tone{"ogg", "", "libvorbis"};
  tone.milliseconds = 3000;
  EncodedMedia movie{"avi", "mpeg4", "libmp3lame"};
  const MediaReader readers[] = {
      {"music playing", tone,
       [](const std::string& path) -> std::shared_ptr<void> {
         MusicPlayer* music = MusicPlayer::Open(path.c_str());
         if (!music || music->PlayRepeating() != 0) return nullptr;
         return std::shared_ptr<void>(
             music, [](void* m) { CloseMediaWindow(static_cast<MusicPlayer*>(m)); });
       }},
      {"a movie playing", movie,
       [](const std::string& path) -> std::shared_ptr<void> {
         const char* refusal = nullptr;
         std::shared_ptr<MovieInput> input = MovieInput::Open(path, &refusal);
         return input && input->FindStreamInfo() ? input : nullptr;
       }},
      {"a picture being read", movie,
       [](const std::string& path) -> std::shared_ptr<void> {
         auto picture = std::make_shared<ImageFileSource>();
         return picture->Open(path.c_str()) ? picture : nullptr;
       }},
  };
  const std::string source = Path("source.bin");
  std::ofstream(source, std::ios::binary) << "another program's copy";
  for (const MediaReader& reader : readers) {
    ASSERT_EQ(MissingEncoder(reader.media), "") << reader.what;
    for (const bool secondName : {false, true}) {
      const std::string what = std::string(reader.what) + (secondName ? ", a second name" : "");
      const std::string file = Path("medium");
      const std::string second = Path("medium.second");
      std::filesystem::remove(file);
      std::filesystem::remove(second);
      ASSERT_TRUE(WriteEncodedMedia(file, reader.media)) << what;
      if (secondName) std::filesystem::create_hard_link(file, second);
      const std::string old = ReadFile(file);
      const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
      {
        const std::shared_ptr<void> reading = reader.open(file);
        ASSERT_NE(reading, nullptr) << what;
        // Another program of the user's copies onto the file.
        const OrdinaryUserRun copy = RunAsUser(geteuid(), getegid(), [&] {
          engineSettings.errorCode = 0;
          FILECOPY(BasicString(source.c_str()), BasicString(file.c_str()));
          return std::to_string(ToInt32(engineSettings.errorCode));
        });
        ASSERT_TRUE(copy.ran) << copy.why;
        EXPECT_EQ(copy.answer, secondName ? "3" : "0") << what;
        EXPECT_EQ(BytesOf(held) == old, true) << what;
        EXPECT_EQ(ReadFile(file) == old, secondName) << what;
      }
      close(held);
    }
  }
}

}  // namespace

// The program itself, quorral_handheld, on a card of its own.

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/handheld/handheld_fixture.h"

namespace {

// Bytes of a file by their offset, read as they are asked for.
class FileRanges {
 public:
  explicit FileRanges(const std::string& path) : in_(path, std::ios::binary) {}
  std::string Read(uint64_t offset, uint64_t size) {
    std::string bytes(size, '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in_.gcount()));
    return bytes;
  }

 private:
  std::ifstream in_;
};

template <typename T>
bool Load(FileRanges& file, uint64_t offset, T* value) {
  const std::string bytes = file.Read(offset, sizeof(T));
  if (bytes.size() != sizeof(T)) return false;
  std::memcpy(value, bytes.data(), sizeof(T));
  return true;
}

// The DT_NEEDED entries of an ELF file of either class.
template <typename Header, typename Section, typename Dynamic>
std::vector<std::string> NeededOf(FileRanges& file) {
  std::vector<std::string> needed;
  Header header;
  if (!Load(file, 0, &header)) return needed;
  for (uint64_t i = 0; i < header.e_shnum; ++i) {
    Section dynamic{};
    if (!Load(file, header.e_shoff + i * header.e_shentsize, &dynamic) ||
        dynamic.sh_type != SHT_DYNAMIC) {
      continue;
    }
    Section strings{};
    if (!Load(file, header.e_shoff + uint64_t{dynamic.sh_link} * header.e_shentsize, &strings)) {
      continue;
    }
    const std::string names = file.Read(strings.sh_offset, strings.sh_size);
    const std::string entries = file.Read(dynamic.sh_offset, dynamic.sh_size);
    for (size_t at = 0; at + sizeof(Dynamic) <= entries.size(); at += sizeof(Dynamic)) {
      Dynamic entry;
      std::memcpy(&entry, entries.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < names.size()) {
        needed.emplace_back(names.c_str() + entry.d_un.d_val);
      }
    }
  }
  return needed;
}

std::vector<std::string> Needed(const std::string& path) {
  FileRanges file(path);
  const std::string ident = file.Read(0, EI_NIDENT);
  if (ident.size() < EI_NIDENT || ident.compare(0, 4, ELFMAG) != 0) return {};
  if (ident[EI_CLASS] == ELFCLASS32) return NeededOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(file);
  return NeededOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(file);
}

class ProgramRunTest : public HandheldTest {
 protected:
  // The program laid out on this test's card as scripts/handheld-card lays
  // it out: beside it the memory module it loads, and the launcher.
  void LayOutCard() {
    MakeFolder("/mnt/sd/quorral");
    std::filesystem::copy_file(QUORRAL_HANDHELD_PROGRAM, Card("/mnt/sd/quorral/quorral_handheld"));
    WriteCardFile("/mnt/sd/quorral/mmuhack.o", "");
    WriteCardFile("/usr/gp2x/gp2xmenu", "");
  }

  // Runs the program from its folder with the card as the root, no display
  // and these settings (variable assignments), stopped after 60 s should it
  // not end; its exit code and what it printed.
  int Run(const std::string& settings, std::string* output) {
    const std::string command =
        "cd '" + Card("/mnt/sd/quorral") + "' && env -u DISPLAY -u SDL_VIDEODRIVER QUORRAL_HANDHELD_ROOT='" +
        Card("") + "' SDL_AUDIODRIVER=dummy " + settings +
        " timeout 60 " QUORRAL_PROGRAM_EMULATOR " ./quorral_handheld a b > '" + Card("/output.txt") +
        "' 2>&1";
    const int status = std::system(command.c_str());
    *output = ReadCardFile("/output.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(HandheldProgramLinks, NoSdl2NoGlNoEgl) {
  const std::vector<std::string> needed = Needed(QUORRAL_HANDHELD_PROGRAM);
  ASSERT_FALSE(needed.empty());
  bool sdl = false;
  bool mixer = false;
  for (const std::string& library : needed) {
    EXPECT_NE(library.rfind("libSDL2", 0), 0u) << library;
    EXPECT_NE(library.rfind("libGL", 0), 0u) << library;
    EXPECT_NE(library.rfind("libEGL", 0), 0u) << library;
    EXPECT_NE(library.rfind("libOpenGL", 0), 0u) << library;
    sdl = sdl || library.rfind("libSDL-1.2", 0) == 0;
    mixer = mixer || library.rfind("libSDL_mixer-1.2", 0) == 0;
  }
  EXPECT_TRUE(sdl);
  EXPECT_TRUE(mixer);
}

TEST_F(ProgramRunTest, StartsShowsFramesAndEndsThroughTheLauncher) {
  LayOutCard();
  MakeFolder("/frames");
  std::string output;
  ASSERT_EQ(Run("SDL_VIDEODRIVER=dummy QUORRAL_HANDHELD_FRAME_LIMIT=8 QUORRAL_HANDHELD_FRAMES='" +
                    Card("/frames") + "'",
                &output),
            0)
      << output;
  EXPECT_NE(output.find("exepath via /proc/ = /mnt/sd/quorral/quorral_handheld\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Init OK\n"), std::string::npos) << output;
  EXPECT_NE(output.find("shutdown\n"), std::string::npos) << output;
  // A start as on the device: the memory module loads.
  EXPECT_EQ(output.find("MMU hack failed"), std::string::npos) << output;
  const std::vector<std::string> record = Record();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.back(), "exec: gp2xmenu gp2xmenu (started)");
  // Every frame written as a picture.
  EXPECT_TRUE(CardHas("/frames/frame-000008.png"));
}

// A setting the program cannot use stops it with a word and a code other
// than 0 before anything of it runs.
TEST_F(ProgramRunTest, SettingsItCannotUseStopItFirst) {
  LayOutCard();
  struct Case {
    std::string setting;
    std::string named;  // what the message must name
  } cases[] = {
      {"QUORRAL_HANDHELD_FRAME_LIMIT=0", "QUORRAL_HANDHELD_FRAME_LIMIT"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=-1", "QUORRAL_HANDHELD_FRAME_LIMIT"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=abc", "abc"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=8x", "8x"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=99999999999999999999", "QUORRAL_HANDHELD_FRAME_LIMIT"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_ROOT='" + Card("/missing") + "'",
       "QUORRAL_HANDHELD_ROOT: no such folder: " + Card("/missing")},
  };
  for (const Case& c : cases) {
    std::remove(Card("/device_commands.txt").c_str());
    std::string output;
    const int code = Run(c.setting, &output);
    EXPECT_NE(code, 0) << c.setting;
    EXPECT_NE(code, 124) << c.setting << ": it ran on";
    EXPECT_NE(output.find(c.named), std::string::npos) << c.setting << ":\n" << output;
    EXPECT_EQ(output.find("get pid"), std::string::npos) << c.setting << ":\n" << output;
    EXPECT_FALSE(CardHas("/device_commands.txt")) << c.setting;
  }
}

// Without a display the program says so and runs on without a window,
// rather than drawing on the terminal.
TEST_F(ProgramRunTest, WithoutADisplayItSaysSo) {
  LayOutCard();
  std::string output;
  ASSERT_EQ(Run("QUORRAL_HANDHELD_FRAME_LIMIT=5", &output), 0) << output;
  EXPECT_NE(output.find("No display"), std::string::npos) << output;
  EXPECT_EQ(output.find('\033'), std::string::npos) << output;
  EXPECT_NE(output.find("Init OK\n"), std::string::npos) << output;
}

}  // namespace

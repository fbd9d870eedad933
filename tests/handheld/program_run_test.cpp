// The program itself, quorral_handheld, on a card of its own.

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/handheld/handheld_fixture.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The DT_NEEDED entries of an ELF file of either class.
template <typename Header, typename Section, typename Dynamic>
std::vector<std::string> NeededOf(const std::string& elf) {
  std::vector<std::string> needed;
  if (elf.size() < sizeof(Header)) return needed;
  Header header;
  std::memcpy(&header, elf.data(), sizeof header);
  auto section = [&](size_t i) {
    Section s{};
    const size_t at = header.e_shoff + i * header.e_shentsize;
    if (at + sizeof s <= elf.size()) std::memcpy(&s, elf.data() + at, sizeof s);
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Section dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    const Section strings = section(dynamic.sh_link);
    for (size_t at = dynamic.sh_offset; at + sizeof(Dynamic) <= dynamic.sh_offset + dynamic.sh_size;
         at += sizeof(Dynamic)) {
      Dynamic entry;
      std::memcpy(&entry, elf.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_NEEDED) continue;
      const size_t name = strings.sh_offset + entry.d_un.d_val;
      if (name < elf.size()) needed.emplace_back(elf.c_str() + name);
    }
  }
  return needed;
}

std::vector<std::string> Needed(const std::string& path) {
  const std::string elf = FileBytes(path);
  if (elf.size() < EI_NIDENT || elf.compare(0, 4, ELFMAG) != 0) return {};
  if (elf[EI_CLASS] == ELFCLASS32) return NeededOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(elf);
  return NeededOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(elf);
}

using ProgramRunTest = HandheldTest;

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
  MakeFolder("/mnt/sd/quorral");
  std::filesystem::copy_file(QUORRAL_HANDHELD_PROGRAM, Card("/mnt/sd/quorral/quorral_handheld"));
  WriteCardFile("/usr/gp2x/gp2xmenu", "");
  MakeFolder("/frames");
  const std::string command =
      "cd '" + Card("/mnt/sd/quorral") + "' && QUORRAL_HANDHELD_ROOT='" + Card("") +
      "' QUORRAL_HANDHELD_FRAME_LIMIT=8 QUORRAL_HANDHELD_FRAMES='" + Card("/frames") +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quorral_handheld a b > '" +
      Card("/output.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadCardFile("/output.txt");
  const std::string output = ReadCardFile("/output.txt");
  EXPECT_NE(output.find("exepath via /proc/ = /mnt/sd/quorral/quorral_handheld\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Init OK\n"), std::string::npos) << output;
  EXPECT_NE(output.find("shutdown\n"), std::string::npos) << output;
  const std::vector<std::string> record = Record();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.back(), "exec: gp2xmenu gp2xmenu (started)");
  // Blank frames, each written as a picture.
  EXPECT_TRUE(CardHas("/frames/frame-000008.png"));
}

}  // namespace

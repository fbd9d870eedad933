// Writes a small seed corpus of archives for the archive fuzz target, each
// behind the name asked for (its length in the first byte).

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/pakette_builder.h"

namespace {

void WriteSeed(const std::string& folder, const char* seed, const std::string& name,
               const std::string& archive) {
  const std::string bytes = std::string(1, static_cast<char>(name.size())) + name + archive;
  const std::string path = folder + "/" + seed;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder> [more folders to create]\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) std::filesystem::create_directories(argv[i]);
  const std::string folder = argv[1];
  std::string text;
  for (int i = 0; i < 50; ++i) text += "tile row " + std::to_string(i) + "\n";
  WriteSeed(folder, "plain", "stages\\A.PNG",
            PaketteBuilder().AddFile("a.png", text).AddFile("b.txt", "b").Build());
  WriteSeed(folder, "negative", "B.txt",
            PaketteBuilder(true).AddFile("B.TXT", "bee").AddFile("empty.dat", "").Build("prefix"));
  WriteSeed(folder, "entries", "misc/a.png", PaketteBuilder().AddEntry("a.png", 0, 12).Build());
  WriteSeed(folder, "short", "", "pkX\x01");
  // Of odd length, so it runs with files limited to less than 1,024 bytes,
  // which its member of 2,000 does not fit.
  const std::string big = PaketteBuilder().AddFile("a.png", std::string(2000, 'r')).Build();
  const std::string name = (1 + 5 + big.size()) % 2 == 1 ? "A.PNG" : "xx/A.PNG";
  WriteSeed(folder, "small disk", name, big);
  return 0;
}

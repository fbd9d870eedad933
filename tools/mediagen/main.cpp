// mediagen <folder>: writes the game's media into folder.

#include <cstdio>

#include "tools/mediagen/media_set.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mediagen <output folder>\n");
    return 2;
  }
  return GenerateMedia(argv[1]) ? 0 : 1;
}

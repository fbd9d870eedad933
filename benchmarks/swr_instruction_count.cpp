// Draws the rasterizer benchmark's scene a fixed number of times, for
// counting instructions under callgrind, collecting only inside the draws:
//   valgrind --tool=callgrind
//       --toggle-collect='swr::RasterizerSubdivAffine::DrawTriangle(*'
//       ./swr_instruction_count TexZ screen 10
// (one command line), then divide the instructions by the pixels or
// triangles it prints.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchmarks/swr_scene.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s VARIANT screen|squares DRAWS\n", argv[0]);
    return 2;
  }
  int variant = -1;
  for (int i = 0; i < 16; ++i)
    if (std::strcmp(argv[1], swr_bench::kVariantNames[i]) == 0) variant = i;
  const bool screen = std::strcmp(argv[2], "screen") == 0;
  const int draws = std::atoi(argv[3]);
  if (variant < 0 || (!screen && std::strcmp(argv[2], "squares") != 0) || draws <= 0) {
    std::fprintf(stderr, "unknown variant, case or count\n");
    return 2;
  }
  swr_bench::Scene scene(variant);
  for (int i = 0; i < draws; ++i) {
    if (screen)
      scene.DrawScreen();
    else
      scene.DrawSquares();
  }
  if (screen)
    std::printf("%lld pixels\n",
                static_cast<long long>(draws) * swr_bench::kWidth * swr_bench::kHeight);
  else
    std::printf("%lld triangles\n", static_cast<long long>(draws) * 2 * swr_bench::kSquares);
  return 0;
}

// Speed of the software rasterizer, every kind and depth mode, on the
// affine path the handheld runs: the full screen in pixels per second and
// small triangles in triangles per second.

#include <benchmark/benchmark.h>

#include "benchmarks/swr_scene.h"

namespace {

using swr_bench::kHeight;
using swr_bench::kSquares;
using swr_bench::kWidth;
using swr_bench::Scene;

void FullScreen(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  scene.SetSubdivided(state.range(1) != 0);
  for (auto _ : state) scene.DrawScreen();
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetLabel(swr_bench::kVariantNames[state.range(0)]);
}

void SmallTriangles(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.DrawSquares();
  state.SetItemsProcessed(state.iterations() * 2 * kSquares);
  state.SetLabel(swr_bench::kVariantNames[state.range(0)]);
}

// Variants by number (kind * 2 + depth test); the second argument of the
// full screen chooses the subdivided path, shown for the textured kinds.
BENCHMARK(FullScreen)->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {0}});
BENCHMARK(FullScreen)->ArgsProduct({{8, 9, 12, 13}, {1}});
BENCHMARK(SmallTriangles)->DenseRange(0, 15, 1);

}  // namespace

BENCHMARK_MAIN();

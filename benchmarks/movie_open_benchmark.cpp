// Opening movies too long to read whole before they play: 100 MB of
// 11-byte AAC frames (40 hours), in Matroska, whose header tells the
// length, and bare, where nothing does (refused), and bare frames that do
// not decode (refused at a step's bound). Each must take well under the 3 s
// a command may be held.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/media/movie_decoder.h"
#include "tests/desktop/movie_builder.h"

namespace {

// The files, written once, in a folder removed at the end.
class LongMovies {
 public:
  LongMovies() {
    char pattern[] = "/tmp/quorral-movie-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder_ = pattern;
    const int64_t bytes = int64_t{100} << 20;
    if (!WriteTinyAacFrames(Path("long.mka"), bytes, true) ||
        !WriteTinyAacFrames(Path("long.aac"), bytes, false) ||
        !WriteTinyAacFrames(Path("undecodable.aac"), bytes, false, false)) {
      std::abort();
    }
  }
  ~LongMovies() { std::filesystem::remove_all(folder_); }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

const LongMovies& Movies() {
  static const LongMovies movies;
  return movies;
}

void BM_OpenLongMovie(benchmark::State& state, const char* name) {
  const std::string path = Movies().Path(name);
  for (auto _ : state) {
    std::unique_ptr<MovieDecoder> decoder = MovieDecoder::Open(path.c_str());
    benchmark::DoNotOptimize(decoder);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenLongMovie, matroska, "long.mka")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenLongMovie, bare_refused, "long.aac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenLongMovie, undecodable_refused, "undecodable.aac")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// INI look-ups in documents of 2,000 and 16,000 keys: a look-up answers in
// a time of its own, whatever the document's size (the ratio of the two is
// the figure to read). Keys are asked in a scattered order, found and
// missing, as a program or a world file asks them.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/ini_document.h"

namespace {

std::string DocumentPath(int32_t keys) {
  return "/tmp/quorral-ini-bench-" + std::to_string(getpid()) + "-" + std::to_string(keys) + ".ini";
}

const int32_t kKeyCounts[] = {2000, 16000};

// One section of n keys "k0" to "k<n-1>" between two small ones.
void WriteDocuments() {
  for (int32_t keys : kKeyCounts) {
    std::string text = "[first]\nx=1\n[Big]\n";
    for (int32_t i = 0; i < keys; ++i) text += "k" + std::to_string(i) + "=value " + std::to_string(i) + "\n";
    text += "[last]\ny=2\n";
    std::ofstream(DocumentPath(keys), std::ios::binary) << text;
  }
}

void RemoveDocuments() {
  for (int32_t keys : kKeyCounts) std::remove(DocumentPath(keys).c_str());
}

// The keys asked, in an order that scatters them over the document.
std::string KeyAsked(int32_t keys, int32_t i, bool found) {
  const int64_t scattered = (int64_t{i} * 7919) % keys;
  return (found ? "K" : "m") + std::to_string(scattered);
}

void IniLookUp(benchmark::State& state) {
  const int32_t keys = static_cast<int32_t>(state.range(0));
  const bool found = state.range(1) != 0;
  IniDocument document;
  document.LoadFromPath(DocumentPath(keys).c_str());
  if (document.sections.count != 3) state.SkipWithError("the document did not load");
  std::string asked[1024];
  for (int32_t i = 0; i < 1024; ++i) asked[i] = KeyAsked(keys, i, found);
  int32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(document.GetValue("big", asked[i].c_str()).Length());
    i = (i + 1) & 1023;
  }
}
BENCHMARK(IniLookUp)->ArgsProduct({{kKeyCounts[0], kKeyCounts[1]}, {1, 0}})->ArgNames({"keys", "found"});

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  WriteDocuments();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveDocuments();
  return 0;
}

// The 3D engine's data work: loading packed models (against a plain loop
// that reads the file at once and unpacks the same triangles), and the ray
// and sphere hit commands on large meshes.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "scene3d/collision_commands.h"
#include "scene3d/vertex_normals.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/scene3d/support/triangle_meshes.h"
#include "tests/scene3d/support/world_heap.h"

namespace {

// A model of `records` records in all, spread over `frames` frames of
// triangle lists, written once to /tmp.
const std::string& ModelFile(int32_t records, int32_t frames) {
  static std::map<std::pair<int32_t, int32_t>, std::string> files;
  std::string& path = files[{records, frames}];
  if (path.empty()) {
    path = "/tmp/quorral-scene3d-bench-" + std::to_string(getpid()) + "-" + std::to_string(records) + "x" +
           std::to_string(frames) + ".ddd";
    const std::string bytes = ListModel(records / frames, frames).Bytes();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return path;
}

void RemoveModelFiles() {
  for (int32_t records : {10000, 100000, 1000000})
    for (int32_t frames : {1, 20}) std::remove(ModelFile(records, frames).c_str());
}

void LoadObjectPacked(benchmark::State& state) {
  const int32_t records = static_cast<int32_t>(state.range(0));
  const int32_t frames = static_cast<int32_t>(state.range(1));
  const std::string& path = ModelFile(records, frames);
  static RecordingScene* scene = new RecordingScene;
  for (auto _ : state) {
    if (!scene->LoadObject(path.c_str(), 1)) state.SkipWithError("the model did not load");
    benchmark::DoNotOptimize(scene->slots[1].meshes[0].frames[0].triangles.items);
  }
  state.SetItemsProcessed(state.iterations() * records);
}

// The yardsticks: one read of the whole file, then the triangles unpacked
// from it as the engine unpacks them, one array per frame; no checks, no
// packed records kept, no bounds. The plain loop is written the ordinary
// way (a vector read buffer, push_back); the tuned loop reads into
// storage it does not clear and writes the triangles through a pointer.
template <typename Frame>
void Unpack(const uint8_t* bytes, std::vector<Frame>& frames) {
  auto at = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  };
  const int32_t frameCount = at(12), colourCount = at(16), pairCount = at(20);
  const uint8_t* colours = bytes + 24;
  const uint8_t* pairs = colours + 4 * size_t(colourCount);
  size_t offset = 24 + 4 * size_t(colourCount) + 8 * size_t(pairCount);
  frames.resize(static_cast<size_t>(frameCount));
  for (Frame& frame : frames) {
    const int32_t n = at(offset);
    float place[6];
    std::memcpy(place, bytes + offset + 4, 24);
    const uint8_t* record = bytes + offset + 28;
    offset += 28 + 5 * size_t(n);
    frame.Start(n);
    int32_t corners = 0;
    for (int32_t k = 0; k < n; ++k, record += 5) {
      int32_t colour;
      std::memcpy(&colour, colours + 4 * record[4], 4);
      if (colour < 0) {
        corners = 0;
        continue;
      }
      MeshVertex& v = frame.Next();
      v.x = (record[0] - place[0]) * place[3];
      v.y = (record[1] - place[1]) * place[4];
      v.z = (record[2] - place[2]) * place[5];
      std::memcpy(&v.nx, kVertexNormals[record[3]], 12);
      std::memcpy(&v.u, pairs + 8 * size_t(k), 8);
      v.v = -v.v;
      v.lightR = v.lightG = v.lightB = 0;
      std::memcpy(v.tangent, kVertexNormals[0], 12);
      std::memcpy(v.bitangent, kVertexNormals[0], 12);
      v.colour = colour, v.colourIndex = record[4];
      v.r = (colour & 0xFF) / 255.0f, v.g = (colour >> 8 & 0xFF) / 255.0f, v.b = (colour >> 16 & 0xFF) / 255.0f;
      if (++corners == 3) corners = 0;
    }
    frame.Finish(corners);
  }
}

struct PlainFrame {
  std::vector<MeshVertex> triangles;
  void Start(int32_t n) { triangles.reserve(size_t(n)); }
  MeshVertex& Next() { return triangles.emplace_back(); }
  void Finish(int32_t unfinished) { triangles.resize(triangles.size() - size_t(unfinished)); }
  int32_t Count() const { return static_cast<int32_t>(triangles.size()); }
  const MeshVertex& operator[](int32_t i) const { return triangles[size_t(i)]; }
};

struct TunedFrame {
  std::unique_ptr<MeshVertex[]> triangles;
  MeshVertex* end = nullptr;
  int32_t count = 0;
  void Start(int32_t n) {
    triangles.reset(new MeshVertex[size_t(n)]);
    end = triangles.get();
  }
  MeshVertex& Next() { return *end++; }
  void Finish(int32_t unfinished) { count = static_cast<int32_t>(end - triangles.get()) - unfinished; }
  int32_t Count() const { return count; }
  const MeshVertex& operator[](int32_t i) const { return triangles[size_t(i)]; }
};

std::vector<PlainFrame> PlainUnpack(const std::string& path) {
  std::vector<PlainFrame> frames;
  FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
  std::fseek(file, 0, SEEK_SET);
  const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (read) Unpack(bytes.data(), frames);
  return frames;
}

std::vector<TunedFrame> TunedUnpack(const std::string& path) {
  std::vector<TunedFrame> frames;
  FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  const size_t size = static_cast<size_t>(std::ftell(file));
  std::fseek(file, 0, SEEK_SET);
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  const bool read = std::fread(bytes.get(), 1, size, file) == size;
  std::fclose(file);
  if (read) Unpack(bytes.get(), frames);
  return frames;
}

// The yardsticks must make the very triangles the engine makes.
template <typename Frame>
bool SameTriangles(const std::string& path, const std::vector<Frame>& frames) {
  RecordingScene scene;
  if (!scene.LoadObject(path.c_str(), 0)) return false;
  const MeshObjectX& mesh = scene.slots[0].meshes[0];
  if (static_cast<int32_t>(frames.size()) != mesh.frames.count) return false;
  for (int32_t f = 0; f < mesh.frames.count; ++f) {
    const GrowArray<MeshVertex>& t = mesh.frames[f].triangles;
    const Frame& frame = frames[size_t(f)];
    if (frame.Count() != t.count) return false;
    for (int32_t i = 0; i < t.count; ++i) {
      const MeshVertex& a = t[i];
      const MeshVertex& b = frame[i];
      if (a.x != b.x || a.y != b.y || a.z != b.z || a.nz != b.nz || a.u != b.u || a.v != b.v ||
          a.colour != b.colour || a.r != b.r) {
        return false;
      }
    }
  }
  return true;
}

void PlainLoopPacked(benchmark::State& state) {
  const int32_t records = static_cast<int32_t>(state.range(0));
  const std::string& path = ModelFile(records, static_cast<int32_t>(state.range(1)));
  if (records <= 100000 && !SameTriangles(path, PlainUnpack(path))) state.SkipWithError("other triangles");
  for (auto _ : state) benchmark::DoNotOptimize(PlainUnpack(path).data());
  state.SetItemsProcessed(state.iterations() * records);
}

void TunedLoopPacked(benchmark::State& state) {
  const int32_t records = static_cast<int32_t>(state.range(0));
  const std::string& path = ModelFile(records, static_cast<int32_t>(state.range(1)));
  if (records <= 100000 && !SameTriangles(path, TunedUnpack(path))) state.SkipWithError("other triangles");
  for (auto _ : state) benchmark::DoNotOptimize(TunedUnpack(path).data());
  state.SetItemsProcessed(state.iterations() * records);
}

void ModelSizes(benchmark::internal::Benchmark* b) {
  for (int64_t frames : {1, 20})
    for (int64_t records : {10000, 100000, 1000000}) b->Args({records, frames});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(LoadObjectPacked)->Apply(ModelSizes);
BENCHMARK(PlainLoopPacked)->Apply(ModelSizes);
BENCHMARK(TunedLoopPacked)->Apply(ModelSizes);

// Worlds naming one quad model n times, written once to /tmp beside it.
std::string QuadModelName() { return "quorral-scene3d-bench-" + std::to_string(getpid()) + "-quad.ddd"; }

std::string WorldOfQuadsPath(int32_t entries) {
  return "/tmp/quorral-scene3d-bench-" + std::to_string(getpid()) + "-quads" + std::to_string(entries) + ".ddw";
}

const int32_t kWorldEntries[] = {10000, 20000, 40000};

void WriteWorldsOfQuads() {
  const std::string bytes = ListModel(7, 1).Bytes();  // two triangles
  std::ofstream("/tmp/" + QuadModelName(), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (int32_t entries : kWorldEntries) {
    std::ofstream(WorldOfQuadsPath(entries), std::ios::binary)
        << WorldNaming({}, std::vector<std::string>(size_t(entries), QuadModelName()));
  }
}

void RemoveWorldsOfQuads() {
  std::remove(("/tmp/" + QuadModelName()).c_str());
  for (int32_t entries : kWorldEntries) std::remove(WorldOfQuadsPath(entries).c_str());
}

// A world's load grows with its entries: each entry's look-ups answer in a
// time of their own, whatever the world's size.
void LoadWorldOfQuads(benchmark::State& state) {
  const int32_t entries = static_cast<int32_t>(state.range(0));
  const std::string path = WorldOfQuadsPath(entries);
  static RecordingScene* scene = new RecordingScene;
  for (auto _ : state) scene->LoadObject(path.c_str(), 3);
  if (EntriesTaken(scene->slots[3]) != entries) state.SkipWithError("not every quad was taken");
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(LoadWorldOfQuads)
    ->Arg(kWorldEntries[0])
    ->Arg(kWorldEntries[1])
    ->Arg(kWorldEntries[2])
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// A flat grid of n triangles around the origin, in slot 2 of a scene.
RecordingScene& GridScene(int32_t triangles) {
  static std::map<int32_t, RecordingScene*> scenes;
  RecordingScene*& scene = scenes[triangles];
  if (!scene) {
    scene = new RecordingScene;
    std::vector<Vec3> corners;
    const int32_t side = static_cast<int32_t>(std::sqrt(triangles / 2.0)) + 1;
    for (int32_t i = 0; i < triangles; ++i) {
      const float x = static_cast<float>(i / 2 % side), y = static_cast<float>(i / 2 / side);
      if (i % 2 == 0) {
        corners.insert(corners.end(), {{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}});
      } else {
        corners.insert(corners.end(), {{x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
      }
    }
    AddTriangleMesh(scene->slots[2], corners);
  }
  return *scene;
}

void ObjectRayHit(benchmark::State& state) {
  const int32_t triangles = static_cast<int32_t>(state.range(0));
  engineSettings.scene3d = &GridScene(triangles);
  for (auto _ : state) benchmark::DoNotOptimize(OBJECTRAYHIT(2, 0, 10.25, 10.5, 5, 0, 0.01, -1));
  state.SetItemsProcessed(state.iterations() * triangles);  // triangle tests
  engineSettings.scene3d = nullptr;
}
BENCHMARK(ObjectRayHit)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same grid turned about its own normal: each triangle is placed where
// the object is drawn before it is tested.
void ObjectRayHitPlaced(benchmark::State& state) {
  const int32_t triangles = static_cast<int32_t>(state.range(0));
  engineSettings.scene3d = &GridScene(triangles);
  engineSettings.scene3d->AddRotation(30, 0, 0, 1);
  for (auto _ : state) benchmark::DoNotOptimize(OBJECTRAYHIT(2, 0, 3.25, 14.5, 5, 0, 0.01, -1));
  state.SetItemsProcessed(state.iterations() * triangles);
  engineSettings.scene3d->PopTransformLevel();
  engineSettings.scene3d = nullptr;
}
BENCHMARK(ObjectRayHitPlaced)->Arg(20000)->Unit(benchmark::kMicrosecond);

void ObjectHitsSphereFar(benchmark::State& state) {
  engineSettings.scene3d = &GridScene(static_cast<int32_t>(state.range(0)));
  engineSettings.scene3d->AddRotation(30, 0, 0, 1);  // a placed object: the level composes once
  for (auto _ : state) benchmark::DoNotOptimize(OBJECTHITSSPHERE(2, 0, 2, 1000, 1000, 50));
  engineSettings.scene3d->PopTransformLevel();
  engineSettings.scene3d = nullptr;
}
BENCHMARK(ObjectHitsSphereFar)->Arg(100000)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  // Memory freed stays with the process (no mmap for large blocks, no
  // trimming): on a virtual machine the first touch of every fresh 4 KB
  // page costs microseconds, which would measure the allocator's choice of
  // when to hand memory back rather than the loading. Both the engine and
  // the yardstick run under the same rule.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  benchmark::Initialize(&argc, argv);
  WriteWorldsOfQuads();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveModelFiles();
  RemoveWorldsOfQuads();
  return 0;
}

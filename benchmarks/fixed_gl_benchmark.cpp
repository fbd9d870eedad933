// Triangles a second through the handheld's whole 3D path at 320 x 240:
// a recorded list of 10,000 triangles replayed with CallLists is
// transformed, clipped, projected and rasterized on the calling thread.
//   Pipeline/kind/pixels - the fixed-point front end: Tex (textured,
//                          depth-tested), Color or Plain, triangles of
//                          about 8, 50 or 500 pixels.
//   Llvmpipe/pixels      - the same textured, depth-tested triangles as one
//                          display list on Mesa's software OpenGL on the
//                          offscreen context (LP_NUM_THREADS=0: one thread),
//                          as a yardstick.
// Depths are left as drawn: equal depths pass, so every pass draws alike.
// Run with: make bench (or build/bin/fixed_gl_benchmark).

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "desktop/platform/offscreen_platform.h"
#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/fixed_gl/matrix_operations.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kTriangles = 10000;
constexpr float kFieldOfView = 60.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;

// Right triangles of about `pixels` pixels, scattered over the screen at
// depths 5 to 10 in front of a camera at the origin looking down -z; a few
// cross the screen's edges. Each vertex: x y z, u v, r g b a.
std::vector<float> MakeTriangles(int pixels) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float pixelsPerUnitAtOne = kHeight / 2 / std::tan(kFieldOfView / 2 * 3.14159265f / 180);
  const float leg = std::sqrt(2.0f * pixels);
  std::vector<float> data;
  for (int i = 0; i < kTriangles; ++i) {
    const float depth = 5 + 5 * unit(random);
    const float scale = depth / pixelsPerUnitAtOne;  // units a pixel at that depth
    const float x = (unit(random) * kWidth - kWidth / 2) * scale;
    const float y = (unit(random) * kHeight - kHeight / 2) * scale;
    const float side = leg * scale;
    const float r = unit(random), g = unit(random), b = unit(random);
    const float corners[3][4] = {{x, y, 0, 0}, {x + side, y, 1, 0}, {x, y + side, 0, 1}};
    for (const auto& c : corners)
      data.insert(data.end(), {c[0], c[1], -depth, c[2], c[3], r, g, b, 1});
  }
  return data;
}

std::vector<uint16_t> MakeTexture() {
  std::vector<uint16_t> texels(64 * 64);
  std::mt19937 random(3);
  for (uint16_t& t : texels) t = static_cast<uint16_t>(random() & 0x7BEF);  // never the key
  return texels;
}

// The front end on buffers of its own, one list recorded.
class FrontEndScene {
 public:
  FrontEndScene(int pixels, bool texture, bool color)
      : color_(kWidth * kHeight), depth_(kWidth * kHeight, 0xFFFF), texels_(MakeTexture()) {
    swr::StartupFrontEnd();
    swr::InitContext(color_.data(), depth_.data(), kWidth, kHeight);
    swr::Viewport(0, 0, kWidth, kHeight);
    swr::Perspective(kFieldOfView, static_cast<float>(kWidth) / kHeight, kNear, kFar);
    swr::LoadIdentity();
    swr::SetCullFace(0);
    swr::EnableDepthTest(1);
    swr::BindTexture(texture ? texels_.data() : nullptr, 64, 64);
    list_ = swr::GenLists(1);
    const std::vector<float> data = MakeTriangles(pixels);
    swr::NewList(list_);
    swr::DrawArrays(swr::kTriangles, 3 * kTriangles, data.data(), 1, 0, 1, color ? 1 : 0, 1);
    swr::EndList();
  }
  void Draw() { swr::CallLists(list_, 1); }
  int32_t WrittenPixels() const {
    int32_t count = 0;
    for (uint16_t d : depth_) count += d != 0xFFFF;
    return count;
  }

 private:
  std::vector<uint16_t> color_;
  std::vector<uint16_t> depth_;
  std::vector<uint16_t> texels_;
  int32_t list_ = 0;
};

void Pipeline(benchmark::State& state) {
  static const char* const kKinds[3] = {"Plain", "Color", "Tex"};
  const int kind = static_cast<int>(state.range(0));
  FrontEndScene scene(static_cast<int>(state.range(1)), kind == 2, kind == 1);
  for (auto _ : state) scene.Draw();
  state.SetItemsProcessed(state.iterations() * kTriangles);
  state.SetLabel(kKinds[kind]);
  state.counters["covered"] = scene.WrittenPixels();
}
BENCHMARK(Pipeline)->ArgsProduct({{2}, {8, 50, 500}})->ArgsProduct({{0, 1}, {50}});

OffscreenPlatform* platform = nullptr;

void Llvmpipe(benchmark::State& state) {
  if (platform == nullptr) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double top = kNear * std::tan(kFieldOfView / 2 * 3.14159265 / 180);
  glFrustum(-top * kWidth / kHeight, top * kWidth / kHeight, -top, top, kNear, kFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::vector<uint16_t> texels = MakeTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glEnable(GL_TEXTURE_2D);
  const std::vector<float> data = MakeTriangles(static_cast<int>(state.range(0)));
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i < data.size(); i += 9) {
    glTexCoord2f(data[i + 3], data[i + 4]);
    glVertex3f(data[i], data[i + 1], data[i + 2]);
  }
  glEnd();
  glEndList();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (auto _ : state) {
    glCallList(list);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
  glDeleteLists(list, 1);
  glDeleteTextures(1, &texture);
}
BENCHMARK(Llvmpipe)->Arg(8)->Arg(50)->Arg(500)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "0", 0);
  benchmark::Initialize(&argc, argv);
  OffscreenPlatform offscreen;
  PlatformWindow* window = nullptr;
  if (offscreen.Ready()) {
    ScreenWindowRequest request;
    request.width = kWidth;
    request.height = kHeight;
    window = offscreen.CreateScreenWindow(request);
    if (window != nullptr && window->MakeCurrent()) {
      platform = &offscreen;
      std::printf("%s, LP_NUM_THREADS=%s\n",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  getenv("LP_NUM_THREADS"));
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (window != nullptr) offscreen.DestroyScreenWindow(window);
  return 0;
}
